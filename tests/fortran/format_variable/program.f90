! Formats held in variables: one call site whose format text changes from
! one execution to the next, and a format built at run time.
program format_variable
  implicit none
  character(len=12) :: fmt
  integer :: width
  do width = 3, 6
    write (fmt, '(A, I1, A)') '(1X, I', width, ')'
    print fmt, 42
  end do
  fmt = '(1X, 3F6.2)'
  print fmt, 1.0, 2.5, -3.25
  fmt = '(1X, A, L2)'
  print fmt, 'same site, other text:', .true.
end program
