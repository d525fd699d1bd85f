! List-directed READ from a file, from the console and from an internal
! file: separators, repeat counts, empty values, a slash, and end of file.
program list_read
  implicit none
  integer :: i, n(4), ios
  real(8) :: x
  character(len=8) :: word
  logical :: flag
  character(len=40) :: line
  open (10, file='values.txt', status='replace')
  write (10, '(A)') '7, 2.5 ''quoted'' T'
  write (10, '(A)') '3*9 /'
  close (10)
  open (10, file='values.txt', status='old')
  read (10, *) i, x, word, flag
  print '(1X, I3, F6.2, 1X, A, L2)', i, x, word, flag
  n = -1
  read (10, *) n
  print '(1X, 4I4)', n
  read (10, *, iostat=ios) i
  print '(1X, A, I4)', 'at end of file:', ios
  close (10)
  read (*, *) i, x
  print '(1X, I5, F8.3)', i, x
  read (*, *) word
  print '(1X, A)', word
  line = '1,,3 4'
  n = 0
  read (line, *) n
  print '(1X, 4I4)', n
end program
