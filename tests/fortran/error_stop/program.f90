! ERROR STOP with a text: shown after the program's output, exit code 1.
program error_stop
  implicit none
  print '(1X, A)', 'about to fail'
  error stop 'failed here'
end program
