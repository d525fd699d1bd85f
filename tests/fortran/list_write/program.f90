! List-directed WRITE and PRINT of every type and kind, arrays and sections.
program list_write
  implicit none
  integer(1) :: i1 = -5_1
  integer(2) :: i2 = 300_2
  integer(8) :: i8 = -9876543210_8
  real(4) :: r4(3) = [1.0, -0.5, 1.0e10]
  real(8) :: r8 = 2.5d0
  complex(4) :: c4 = (1.0, 2.0)
  complex(8) :: c8 = (-1d0, 0.5d0)
  logical :: flags(4) = [.true., .false., .true., .false.]
  integer :: squares(20), i
  do i = 1, 20
    squares(i) = i * i
  end do
  open (10, file='list.txt', status='replace')
  write (10, *) i1, i2, i8
  write (10, *) r4, r8
  write (10, *) c4, c8
  write (10, *) flags, flags(1:4:3)
  write (10, *) 'text', ' and more'
  write (10, *) squares
  write (10, *) squares(20:1:-4)
  close (10)
  print *, 'x =', r8, i2
end program
