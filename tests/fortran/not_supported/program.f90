! A statement this runtime does not have ends the program with a message
! naming it and the line, after the output written so far.
program not_supported
  implicit none
  open (10, file='before.txt', status='replace')
  write (10, '(A)') 'before'
  print '(1X, A)', 'output so far'
  wait (10)
  print '(1X, A)', 'never reached'
end program
