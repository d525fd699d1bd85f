! A NAMELIST object of a kind this runtime has no namelist form for ends
! the program with a message naming its type and kind, before anything of
! the statement is written.
program namelist_unsupported
  implicit none
  integer :: small = 1
  integer(8) :: large = 2
  namelist /group/ small, large
  print '(1X, A)', 'before'
  write (*, nml=group)
end program
