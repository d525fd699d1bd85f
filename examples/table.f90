! A Fortran program run on the library through the adapter: it writes a
! table to table.txt, reads it back and prints a summary.
program table
  implicit none
  integer :: i, n(5), total
  real(8) :: root(5)
  open (10, file='table.txt', status='replace')
  write (10, '(A)') '   n  n*n        sqrt(n)'
  do i = 1, 5
    write (10, '(I4, I5, F15.10)') i, i * i, sqrt(real(i, 8))
  end do
  close (10)
  open (10, file='table.txt', status='old')
  read (10, '(A)')
  read (10, '(4X, I5, F15.10)') (n(i), root(i), i = 1, 5)
  close (10)
  total = sum(n)
  print '(1X, A, I4, A, F12.8)', 'sum of squares', total, ', last root', root(5)
end program
