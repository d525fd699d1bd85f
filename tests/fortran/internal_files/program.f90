! Internal files: WRITE to and READ from a character scalar and an array
! of strings (one record per element), formatted and list-directed WRITE.
program internal_files
  implicit none
  character(len=12) :: line
  character(len=6) :: records(3)
  character(len=30) :: wide
  integer :: k(3), n
  real(8) :: x
  write (line, '(I4, F8.2)') 42, 2.5d0
  print '(1X, A, A, A)', '[', line, ']'
  read (line, '(I4, F8.2)') n, x
  print '(1X, I4, F8.2)', n * 2, x * 2
  write (records, '(I6)') 10, 20, 30
  print '(1X, 3A)', records
  read (records, '(I6)') k
  print '(1X, 3I4)', k
  write (records(2:3), '(A)') 'second', 'third'
  print '(1X, 3A)', records
  write (wide, *) 'n =', n
  print '(1X, A, A, A)', '[', wide, ']'
end program
