! An item of a kind this runtime has no editor for ends the program with a
! message naming the type and kind, never a wrong value.
program unsupported_kind
  implicit none
  real(10) :: extended = 1.5
  print '(1X, A)', 'before'
  print '(1X, F6.2)', extended
end program
