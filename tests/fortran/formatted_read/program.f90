! Formatted READ of every type and kind from a file, into scalars, whole
! arrays, sections and a matrix; and from standard input.
program formatted_read
  implicit none
  integer(1) :: i1
  integer(2) :: i2
  integer(4) :: k(6), m(2, 2)
  integer(8) :: i8
  real(4) :: r4(4)
  real(8) :: r8
  complex(4) :: c4
  complex(8) :: c8
  logical(1) :: l1
  logical(4) :: l4(2)
  character(len=5) :: words(2)
  k = 0
  r4 = 0
  open (10, file='data.txt', status='replace')
  write (10, '(A)') '  12  -300 123456789012', '1 2 3', '4 5 6 7', '1.5 2.5 3.5', &
                    '3.25D+01', '  1.0 -2.0', ' 0.50 0.25', 'T F T', 'helloworld'
  close (10)
  open (10, file='data.txt', status='old')
  read (10, '(I4, I6, I13)') i1, i2, i8
  read (10, '(3I2)') k(1:6:2)
  read (10, '(4I2)') m
  read (10, '(3F4.1)') r4(3:1:-1)
  read (10, '(D8.2)') r8
  read (10, '(2F5.1)') c4
  read (10, '(2F5.2)') c8
  read (10, '(L1, 1X, L1, 1X, L1)') l1, l4
  read (10, '(2A5)') words
  close (10, status='delete')
  print '(1X, I4, I6, I13)', i1, i2, i8
  print '(1X, 6I3)', k
  print '(1X, 4I3)', m
  print '(1X, 4F5.1)', r4
  print '(1X, F8.3)', r8
  print '(1X, 2F6.2, 2F6.2)', c4, c8
  print '(1X, 3L2)', l1, l4
  print '(1X, A, "|", A)', words
  read (*, '(I3, 1X, A)') i2, words(1)
  print '(1X, I4, 1X, A)', i2 + 1, words(1)
end program
