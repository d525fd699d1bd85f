! Peer side of format_bench: the same formatted and list-directed statements
! as compiled Fortran, timed the same way (OPEN to CLOSE, wall clock).
!   format_peer CASE RUNS VALUES TEXT RESULT
! VALUES holds the REAL*8 or INTEGER*4 values in binary; TEXT is the file a
! WRITE case writes or a READ case reads; a READ case leaves the values it
! read in RESULT, in binary. One line of seconds per run goes to standard
! output. Case nml writes the group /G/ over the file TEXT and reads it
! back, and leaves the three arrays read in RESULT.
! output. A WRITE case replaces the file its run before wrote; its OPEN
! takes no block size, so the output goes through the run-time's own
! buffer.
program format_peer
    implicit none
    character(len=16) :: which
    character(len=4096) :: values_path, text_path, result_path, arg
    integer :: runs, run, i, n, unit_bytes
    integer(8) :: t0, t1, rate
    real(8), allocatable :: x(:), y(:)
    integer(4), allocatable :: k(:), m(:)
    logical :: real_case
    integer, parameter :: na = 500000, nk = 250000, nx = 250000
    real(8), allocatable :: a(:)
    integer(4), allocatable :: kk(:)
    real(4), allocatable :: xs(:)
    namelist /g/ a, kk, xs

    call get_command_argument(1, which)
    call get_command_argument(2, arg)
    read (arg, *) runs
    call get_command_argument(3, values_path)
    call get_command_argument(4, text_path)
    call get_command_argument(5, result_path)

    real_case = which /= 'w6i' .and. which /= 'r6i'
    unit_bytes = 4
    if (real_case) unit_bytes = 8
    open (20, file=trim(values_path), access='stream', form='unformatted', status='old')
    inquire (20, size=n)
    n = n / unit_bytes
    if (real_case) then
        allocate (x(n), y(n))
        read (20) x
    else
        allocate (k(n), m(n))
        read (20) k
    end if
    close (20)
    if (which == 'nml') then
        allocate (a(na), kk(nk), xs(nx))
    end if

    do run = 1, runs
        call system_clock(t0, rate)
        select case (which)
        case ('w4e')
            open (10, file=trim(text_path), status='replace')
            write (10, '(4E25.16)') x
        case ('w5f')
            open (10, file=trim(text_path), status='replace')
            write (10, '(5F16.6)') x
        case ('w4g')
            open (10, file=trim(text_path), status='replace')
            write (10, '(4G25.15)') x
        case ('w6i')
            open (10, file=trim(text_path), status='replace')
            write (10, '(6I12)') k
        case ('w1e')
            open (10, file=trim(text_path), status='replace')
            do i = 1, n
                write (10, '(E25.16)') x(i)
            end do
        case ('r4e')
            open (10, file=trim(text_path), status='old')
            read (10, '(4E25.16)') y
        case ('r6i')
            open (10, file=trim(text_path), status='old')
            read (10, '(6I12)') m
        case ('wld')
            open (10, file=trim(text_path), status='replace')
            write (10, *) x
        case ('rld')
            open (10, file=trim(text_path), status='old')
            read (10, *) y
        case ('nml')
            a = x(1:na)
            do i = 1, nk
                kk(i) = int(mod(int(i - 1, 8) * 7919_8, 2000001_8), 4) - 1000000
            end do
            xs = real(x(na + 1:na + nx), 4)
            open (10, file=trim(text_path), status='replace')
            write (10, nml=g)
            close (10)
            a = 0
            kk = 0
            xs = 0
            open (10, file=trim(text_path), status='old')
            read (10, nml=g)
        case default
            write (0, *) 'format_peer: unknown case ', trim(which)
            stop 2
        end select
        close (10)
        call system_clock(t1)
        write (*, '(ES16.8)') real(t1 - t0, 8) / real(rate, 8)
    end do

    if (which == 'nml') then
        open (21, file=trim(result_path), access='stream', form='unformatted', status='replace')
        write (21) a, kk, xs
        close (21)
    else if (which(1:1) == 'r') then
        open (21, file=trim(result_path), access='stream', form='unformatted', status='replace')
        if (real_case) then
            write (21) y
        else
            write (21) m
        end if
        close (21)
    end if
end program format_peer
