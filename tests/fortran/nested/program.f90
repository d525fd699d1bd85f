! A function in an I/O list that starts a statement of its own: the inner
! statement is refused with this runtime's status, the outer one goes on.
program nested
  implicit none
  integer :: inner_status = -99
  print '(1X, A, I4, I4)', 'outer', twice(21), 7
  print '(1X, A, I4)', 'inner statement status', inner_status
contains
  integer function twice(n)
    integer, intent(in) :: n
    write (*, '(1X, A)', iostat=inner_status) 'inner'
    twice = 2 * n
  end function
end program
