! Unformatted sequential and direct-access READ and WRITE: scalars of each
! type, whole arrays, a section and a character item, in this runtime's
! own file layouts; the records read back, BACKSPACE over one, and end of
! file.
program unformatted
  implicit none
  integer :: i, k, ios, n(3), m(6)
  integer(2) :: h
  real(8) :: x
  complex :: z
  logical :: flag
  character(len=5) :: word
  open (10, file='seq.bin', form='unformatted', status='replace')
  write (10) 258, 1.5d0, (2.0, -1.0), .true.
  write (10) int(7, 2), 'hello'
  write (10) (/ (i, i = 1, 6) /)
  m = (/ (10 * i, i = 1, 6) /)
  write (10) m(1:6:2)
  write (10)
  rewind (10)
  read (10) k, x, z, flag
  print '(1X, I4, F5.1, 2F5.1, L2)', k, x, z, flag
  read (10) h, word
  print '(1X, I2, 1X, A)', h, word
  read (10) n
  print '(1X, 3I3)', n
  backspace (10)
  read (10) m
  print '(1X, 6I3)', m
  m = 0
  read (10) m(2:6:2)
  print '(1X, 6I3)', m
  read (10)
  read (10, iostat=ios) k
  print '(1X, A, I3)', 'at end of file:', ios
  close (10)
  open (11, file='direct.bin', form='unformatted', access='direct', recl=8, status='replace')
  do i = 3, 1, -1
    write (11, rec=i) i, -i
  end do
  read (11, rec=2) k, i
  print '(1X, A, 2I3)', 'record 2:', k, i
  close (11)
end program
