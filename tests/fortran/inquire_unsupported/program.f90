! An INQUIRE specifier this runtime has no answer for ends the program
! with a message naming it, never a wrong answer.
program inquire_unsupported
  implicit none
  character(len=5) :: decimal
  print '(1X, A)', 'before'
  inquire (6, decimal=decimal)
  print '(1X, A)', 'never reached'
end program
