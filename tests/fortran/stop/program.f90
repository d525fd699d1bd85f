! STOP with a code: the text shown, every unit written out and closed, the
! exit code the program's.
program stop_code
  implicit none
  open (10, file='left.txt', status='replace')
  write (10, '(A)') 'written before STOP'
  print '(1X, A)', 'stopping'
  stop 3
end program
