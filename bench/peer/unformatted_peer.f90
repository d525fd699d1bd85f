! Peer side of unformatted_bench: the same unformatted sequential and direct
! statements as compiled Fortran, timed the same way (OPEN to CLOSE, wall
! clock).
!   unformatted_peer CASE RUNS COUNT FILE ORDER RESULT
! big: one record of COUNT bytes written, then read back;
! seq: COUNT records of one INTEGER*8 written, then read back;
! dir: COUNT direct records of RECL=8 written in order, then read back in the
! order that ORDER (COUNT INTEGER*4 record numbers, in binary) gives.
! RESULT receives what the last run read, in binary. One line of seconds per
! run goes to standard output.
program unformatted_peer
    implicit none
    character(len=16) :: which
    character(len=4096) :: file_path, order_path, result_path, arg
    integer :: runs, run, i, n
    integer(8) :: t0, t1, rate
    integer(1), allocatable :: big(:), back(:)
    integer(8), allocatable :: got(:)
    integer(4), allocatable :: order(:)
    integer(8) :: v

    call get_command_argument(1, which)
    call get_command_argument(2, arg)
    read (arg, *) runs
    call get_command_argument(3, arg)
    read (arg, *) n
    call get_command_argument(4, file_path)
    call get_command_argument(5, order_path)
    call get_command_argument(6, result_path)

    select case (which)
    case ('big')
        allocate (big(n), back(n))
        do i = 1, n
            big(i) = int(mod(i, 251) - 125, 1)
        end do
    case ('dir')
        allocate (order(n), got(n))
        open (20, file=trim(order_path), access='stream', form='unformatted', status='old')
        read (20) order
        close (20)
    case default
        allocate (got(n))
    end select

    do run = 1, runs
        call system_clock(t0, rate)
        select case (which)
        case ('big')
            open (10, file=trim(file_path), form='unformatted', status='replace')
            write (10) big
            close (10)
            open (10, file=trim(file_path), form='unformatted', status='old')
            read (10) back
        case ('seq')
            open (10, file=trim(file_path), form='unformatted', status='replace')
            do i = 1, n
                v = int(i, 8) * 3
                write (10) v
            end do
            close (10)
            open (10, file=trim(file_path), form='unformatted', status='old')
            do i = 1, n
                read (10) got(i)
            end do
        case ('dir')
            open (10, file=trim(file_path), access='direct', form='unformatted', recl=8, status='replace')
            do i = 1, n
                v = int(i, 8) * 3
                write (10, rec=i) v
            end do
            do i = 1, n
                read (10, rec=order(i)) got(i)
            end do
        case default
            write (0, *) 'unformatted_peer: unknown case ', trim(which)
            stop 2
        end select
        close (10)
        call system_clock(t1)
        write (*, '(ES16.8)') real(t1 - t0, 8) / real(rate, 8)
    end do

    open (21, file=trim(result_path), access='stream', form='unformatted', status='replace')
    if (which == 'big') then
        write (21) back
    else
        write (21) got
    end if
    close (21)
end program unformatted_peer
