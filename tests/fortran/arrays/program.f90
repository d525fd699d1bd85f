! Arrays of every type and kind the runtime edits, whole and as sections
! (strided, reversed, a row of a matrix), written and read back.
program arrays
  implicit none
  integer(1) :: b(4) = [1_1, 2_1, 3_1, 4_1], b2(4) = 0
  integer(2) :: h(4) = [-1_2, 2_2, -3_2, 4_2], h2(4) = 0
  integer(4) :: m(3, 2) = reshape([1, 2, 3, 4, 5, 6], [3, 2]), m2(3, 2) = 0
  integer(8) :: q(3) = [10_8**12, -2_8, 3_8], q2(3) = 0
  real(4) :: r(4) = [0.5, 1.5, 2.5, 3.5], r2(4) = 0
  real(8) :: d(3) = [1d-3, 2d0, -3d3], d2(3) = 0
  complex(4) :: c(2) = [(1., 2.), (3., 4.)], c2(2) = 0
  complex(8) :: z(3) = [(1d0, -1d0), (2d0, -2d0), (3d0, -3d0)], z2(3) = 0
  logical(1) :: l(3) = [.true., .false., .true.], l2(3) = .false.
  logical(4) :: k(4) = [.false., .true., .false., .true.], k2(4) = .false.
  character(len=3) :: s(4) = ['one', 'two', 'thr', 'fou'], s2(4) = ' '
  open (10, file='arrays.txt', status='replace')
  write (10, '(4I4)') b(4:1:-1), h(1:4:2)
  write (10, '(3I3)') m(2, :), m(:, 2)
  write (10, '(3I15)') q(3:1:-1)
  write (10, '(2F5.1)') r(2:4:2)
  write (10, '(3F10.3)') d(3:1:-2)
  write (10, '(2F5.1)') c(2:1:-1)
  write (10, '(2F5.1)') z(1:3:2)
  write (10, '(3L2)') l(3:1:-1)
  write (10, '(2L2)') k(2:4:2)
  write (10, '(4A4)') s(4:1:-1)
  close (10)
  open (10, file='arrays.txt', status='old')
  read (10, '(4I4)') b2(4:1:-1), h2(1:4:2)
  read (10, '(3I3)') m2(2, :), m2(:, 2)
  read (10, '(3I15)') q2(3:1:-1)
  read (10, '(2F5.1)') r2(2:4:2)
  read (10, '(3F10.3)') d2(3:1:-2)
  read (10, '(2F5.1)') c2(2:1:-1)
  read (10, '(2F5.1)') z2(1:3:2)
  read (10, '(3L2)') l2(3:1:-1)
  read (10, '(2L2)') k2(2:4:2)
  read (10, '(4A4)') s2(4:1:-1)
  close (10)
  print '(1X, 8I4)', b2, h2
  print '(1X, 6I3)', m2
  print '(1X, 3I15)', q2
  print '(1X, 4F5.1)', r2
  print '(1X, 3F10.3)', d2
  print '(1X, 4F5.1)', c2
  print '(1X, 6F5.1)', z2
  print '(1X, 3L2, 4L2)', l2, k2
  print '(1X, 4A4)', s2
end program
