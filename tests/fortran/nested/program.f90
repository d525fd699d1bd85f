! A function in an I/O list that starts a statement of its own: the inner
! statement is refused with this runtime's status, the outer one goes on.
! A refused NAMELIST statement leaves nothing behind for its next run.
program nested
  implicit none
  integer :: inner_status = -99, namelist_status = -99, k
  print '(1X, A, I4, I4)', 'outer', twice(21), 7
  print '(1X, A, I4)', 'inner statement status', inner_status
  print '(1X, A, I4)', 'outer', group_written(1)
  print '(1X, A, I4)', 'inner NAMELIST status', namelist_status
  k = group_written(2)
  print '(1X, A, I4)', 'NAMELIST status on its own', namelist_status
contains
  integer function twice(n)
    integer, intent(in) :: n
    write (*, '(1X, A)', iostat=inner_status) 'inner'
    twice = 2 * n
  end function
  integer function group_written(n)
    integer, intent(in) :: n
    integer :: v
    namelist /g/ v
    v = n
    write (*, nml=g, iostat=namelist_status)
    group_written = n
  end function
end program
