! Formatted WRITE of every type and kind the runtime edits, scalars, whole
! arrays, sections and a matrix, to a file and to the console.
program formatted_write
  implicit none
  integer(1) :: i1(3) = [1_1, -2_1, 127_1]
  integer(2) :: i2 = -32000_2
  integer(4) :: i4(10)
  integer(8) :: i8 = 1234567890123_8
  real(4) :: r4(2, 3)
  real(8) :: r8 = 3.14159265358979d0
  complex(4) :: c4 = (1.5, -2.5)
  complex(8) :: c8(2) = [(1d0, 2d0), (3d0, 4d0)]
  logical(1) :: l1 = .true.
  logical(4) :: l4(2) = [.false., .true.]
  character(len=4) :: words(3) = ['abcd', 'efgh', 'ijkl']
  integer :: i
  do i = 1, 10
    i4(i) = i * i
  end do
  r4 = reshape([1.25, 2.5, 3.75, 5.0, 6.25, 7.5], [2, 3])
  open (10, file='out.txt', status='replace')
  write (10, '(3I5)') i1
  write (10, '(I7, 1X, I15)') i2, i8
  write (10, '(10I4)') i4
  write (10, '(5I4)') i4(2:10:2)
  write (10, '(3I4)') i4(10:1:-3)
  write (10, '(6F6.2)') r4
  write (10, '(3F6.2)') r4(2, :)
  write (10, '(2F6.2)') r4(:, 3)
  write (10, '(F12.8, ES14.6, E12.4)') r8, r8, r8
  write (10, '(2F6.2)') c4
  write (10, '(4F5.1)') c8
  write (10, '(L2, 2L2)') l1, l4
  write (10, '(3A)') words
  write (10, '(2A)') words(3:1:-2)
  write (10, '(A, I3, A)') 'i4(3) =', i4(3), '.'
  write (10, '(Z8, 1X, O6, 1X, B8)') 255, 8, 5
  write (10, '(I3)') (i4(i), i = 1, 3)
  close (10)
  print '(1X, A, 2I4)', 'console', i4(1:2)
  write (*, '(1X, F8.3)') r8
end program
