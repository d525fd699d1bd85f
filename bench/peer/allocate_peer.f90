! Peer side of allocate_bench: the same ALLOCATE and DEALLOCATE statements as
! compiled Fortran, timed the same way (the loop alone, wall clock).
!   allocate_peer RUNS PLAN
! PLAN holds, in binary, the number of allocations N and of live slots L,
! then N sizes in bytes and N slot numbers (1-based; the first L unused).
! The first L allocations fill the slots; each later one first deallocates
! the array in its slot. Every array's first and last byte are set when it
! is allocated and checked before it is deallocated. One line per run goes
! to standard output: the seconds, and the number of arrays found changed.
program allocate_peer
    implicit none
    type holder
        integer(1), allocatable :: a(:)
    end type holder
    character(len=4096) :: plan_path, arg
    integer :: runs, run, n, live, i, j, changed
    integer(4), allocatable :: sizes(:), slots(:), held(:)
    type(holder), allocatable :: s(:)
    integer(8) :: t0, t1, rate

    call get_command_argument(1, arg)
    read (arg, *) runs
    call get_command_argument(2, plan_path)
    open (20, file=trim(plan_path), access='stream', form='unformatted', status='old')
    read (20) n, live
    allocate (sizes(n), slots(n), held(live), s(live))
    read (20) sizes, slots
    close (20)

    do run = 1, runs
        changed = 0
        call system_clock(t0, rate)
        do i = 1, live
            call put(i, i)
        end do
        do i = live + 1, n
            j = slots(i)
            call take_back(j)
            call put(j, i)
        end do
        do i = 1, live
            call take_back(i)
        end do
        call system_clock(t1)
        write (*, '(ES16.8, I12)') real(t1 - t0, 8) / real(rate, 8), changed
    end do

contains

    subroutine put(at, k)
        integer, intent(in) :: at, k
        allocate (s(at)%a(sizes(k)))
        s(at)%a(1) = int(iand(k, 127), 1)
        s(at)%a(sizes(k)) = int(iand(k, 127), 1)
        held(at) = k
    end subroutine put

    subroutine take_back(at)
        integer, intent(in) :: at
        integer :: k
        k = held(at)
        if (s(at)%a(1) /= int(iand(k, 127), 1) .or. s(at)%a(sizes(k)) /= int(iand(k, 127), 1)) then
            changed = changed + 1
        end if
        deallocate (s(at)%a)
    end subroutine take_back

end program allocate_peer
