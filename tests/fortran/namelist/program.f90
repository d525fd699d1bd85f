! NAMELIST WRITE and READ: a group of every type and kind this runtime has
! a namelist form for, written to a file and read back; a partial group
! read from standard input, with records and another group before it,
! array sections, subscripts of a two-dimensional array with other lower
! bounds, repeat counts and null values; an unknown name and a subscript
! out of bounds through IOSTAT= and IOMSG=; END=; the group on the console.
! The bad input and the console group are one statement each, run twice.
program namelist
  implicit none
  integer(1) :: k1 = -3
  integer(2) :: k2 = 300
  integer :: k4 = 123456
  real :: r4 = 1.5
  real(8) :: r8 = 0.25d0
  complex :: z = (1.0, -2.0)
  complex(8) :: z8 = (0.5d0, 4d0)
  logical :: l = .true.
  logical(1) :: l1 = .false.
  character(len=2) :: c2 = 'ab'
  character(len=5) :: c5(2) = ['it''s ', 'x y  ']
  integer :: m(2:3, -1:0) = reshape([1, 2, 3, 4], [2, 2])
  real :: a(4) = [0.5, 1.0, 1.5, 2.0]
  integer :: ios, i
  character(len=60) :: msg
  namelist /values/ k1, k2, k4, r4, r8, z, z8, l, l1, c2, c5, m, a
  namelist /input/ k4, a, m, c5

  open (10, file='group.nml', status='replace', delim='apostrophe')
  write (10, nml=values)
  rewind (10)
  k1 = 0; k2 = 0; k4 = 0; r4 = 0; r8 = 0; z = 0; z8 = 0
  l = .false.; l1 = .true.; c2 = ''; c5 = ''; m = 0; a = 0
  read (10, nml=values)
  close (10)
  print '(1X, A, I3, I5, I8, F5.1, F6.2, 4F5.1, 2L2)', 'read back:', k1, k2, k4, r4, r8, z, z8, l, l1
  print '(1X, A, 7A, 4I2, 4F4.1)', 'read back:', ' [', c2, '] [', c5(1), '] [', c5(2), ']', m, a

  read (*, nml=input)
  print '(1X, A, I2, 4F4.1, 4I3, 1X, A)', 'partial:', k4, a, m, trim(c5(2))
  read (*, nml=input)
  print '(1X, A, 4F4.1)', 'null value:', a
  do i = 1, 2
    read (*, nml=input, iostat=ios, iomsg=msg)
    print '(1X, A, I6, 1X, A)', 'bad input:', ios, trim(msg)
  end do
  read (*, nml=input, end=10)
  print '(1X, A)', 'no end of file?'
10 print '(1X, A)', 'END= branch taken'
  do i = 1, 2
    write (*, nml=input)
  end do
end program
