! Sets specifiers of every block the adapter reads, each to a value of its
! own; the probe prints what it finds at the offsets of adapter/abi.h.
program layout
  implicit none
  integer :: ios, sz, k(6)
  character(len=7) :: msg
  character(len=9) :: s
  character(len=5) :: lines(4)
  k = 0
  write (11, '(I6)', iostat=ios, iomsg=msg, advance='no', rec=77, err=10) 1
  read (12, '(A)', size=sz, advance='no', eor=10, end=10) s
  write (lines, '(I2)') 3
  write (13, *) k(2:6:2)
  open (14, file='name.txt', status='new', access='sequential', form='formatted', recl=55, &
        blank='zero', position='asis', action='read', delim='none', pad='no', iostat=ios)
  close (15, status='delete', iomsg=msg)
10 continue
end program
