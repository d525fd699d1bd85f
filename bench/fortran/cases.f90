! The benchmark's cases as a Fortran program, compiled once and linked
! twice: with the compiler's own run-time library and with the adapter onto
! this library.
!   cases CASE VALUES DIR
! A formatted write case writes DIR/out.txt; a formatted read case first
! writes DIR/in.txt (untimed) and then reads it. The unformatted and NAMELIST
! cases write DIR/out.bin (DIR/out.nml) and read it back in the timed part.
! Prints the seconds from the first OPEN to the last CLOSE, then, for a case
! that reads, the sum of the values read.
program cases
  implicit none
  character(len=16) :: which
  character(len=4096) :: dir, arg
  integer :: n, i
  integer(8) :: t0, t1, rate
  real(8), allocatable :: x(:), y(:)
  integer(4), allocatable :: k(:), m(:)
  namelist /group/ x, k

  call get_command_argument(1, which)
  call get_command_argument(2, arg)
  read (arg, '(I12)') n
  call get_command_argument(3, dir)
  allocate (x(n), y(n), k(n), m(n))
  ! Deterministic values spread over many magnitudes, both signs.
  do i = 1, n
    x(i) = (-1d0)**i * real(i, 8)**1.5d0 / 7d0
    k(i) = (-1)**i * mod(i * 7919, 2000000000)
  end do
  y = 0
  m = 0

  select case (which)
  case ('r4e')
    open (10, file=trim(dir)//'/in.txt', status='replace')
    write (10, '(4E25.16)') x
    close (10)
  case ('r6i')
    open (10, file=trim(dir)//'/in.txt', status='replace')
    write (10, '(6I12)') k
    close (10)
  case ('nml')
    ! Values of at most ten digits, which every list-directed form of a
    ! REAL*8 writes exactly, so that both sides read back what they wrote.
    x = real(k / 1000, 8) / 8
  end select

  call system_clock(t0, rate)
  select case (which)
  case ('w4e')
    open (10, file=trim(dir)//'/out.txt', status='replace')
    write (10, '(4E25.16)') x
  case ('w5f')
    open (10, file=trim(dir)//'/out.txt', status='replace')
    write (10, '(5F16.6)') x
  case ('w6i')
    open (10, file=trim(dir)//'/out.txt', status='replace')
    write (10, '(6I12)') k
  case ('w1e')
    open (10, file=trim(dir)//'/out.txt', status='replace')
    do i = 1, n
      write (10, '(E25.16)') x(i)
    end do
  case ('r4e')
    open (10, file=trim(dir)//'/in.txt', status='old')
    read (10, '(4E25.16)') y
  case ('r6i')
    open (10, file=trim(dir)//'/in.txt', status='old')
    read (10, '(6I12)') m
  case ('wld')
    open (10, file=trim(dir)//'/out.txt', status='replace')
    write (10, *) x
  case ('ubig')
    ! One record of all the values.
    open (10, file=trim(dir)//'/out.bin', form='unformatted', status='replace')
    write (10) x
    close (10)
    open (10, file=trim(dir)//'/out.bin', form='unformatted', status='old')
    read (10) y
  case ('useq')
    ! A record per value.
    open (10, file=trim(dir)//'/out.bin', form='unformatted', status='replace')
    do i = 1, n
      write (10) x(i)
    end do
    close (10)
    open (10, file=trim(dir)//'/out.bin', form='unformatted', status='old')
    do i = 1, n
      read (10) y(i)
    end do
  case ('udir')
    ! Direct records written in order and read back in a scattered one
    ! (7919 is prime and does not divide VALUES, so every record is read).
    open (10, file=trim(dir)//'/out.bin', access='direct', form='unformatted', recl=8, status='replace')
    do i = 1, n
      write (10, rec=i) x(i)
    end do
    do i = 1, n
      read (10, rec=int(mod(int(i, 8) * 7919, int(n, 8))) + 1) y(i)
    end do
  case ('nml')
    open (10, file=trim(dir)//'/out.nml', status='replace')
    write (10, nml=group)
    x = 0
    k = 0
    rewind (10)
    read (10, nml=group)
    y = x
  case default
    stop 2
  end select
  close (10)
  call system_clock(t1)
  write (*, '(1X, ES16.8)') real(t1 - t0, 8) / real(rate, 8)
  select case (which)
  case ('r4e', 'ubig', 'useq', 'udir', 'nml')
    write (*, '(1X, ES25.16)') sum(y)
  case ('r6i')
    write (*, '(1X, I25)') sum(int(m, 8))
  end select
end program
