! The formatted cases of the benchmark as a Fortran program, compiled once
! and linked twice: with the compiler's own run-time library and with the
! adapter onto this library.
!   formatted CASE VALUES DIR
! A write case writes DIR/out.txt; a read case first writes DIR/in.txt
! (untimed) and then reads it. Prints the seconds from OPEN to CLOSE, then,
! for a read case, the sum of the values read.
program formatted
  implicit none
  character(len=16) :: which
  character(len=4096) :: dir, arg
  integer :: n, i
  integer(8) :: t0, t1, rate
  real(8), allocatable :: x(:), y(:)
  integer(4), allocatable :: k(:), m(:)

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
  case default
    stop 2
  end select
  close (10)
  call system_clock(t1)
  write (*, '(1X, ES16.8)') real(t1 - t0, 8) / real(rate, 8)
  if (which == 'r4e') write (*, '(1X, ES25.16)') sum(y)
  if (which == 'r6i') write (*, '(1X, I25)') sum(int(m, 8))
end program
