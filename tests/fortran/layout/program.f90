! Sets specifiers of every block the adapter reads, each to a value of its
! own; the probe prints what it finds at the offsets of adapter/abi.h.
program layout
  implicit none
  integer :: ios, sz, k(6)
  character(len=7) :: msg
  character(len=9) :: s
  character(len=5) :: lines(4)
  ! INQUIRE answers, each variable as long as the name the probe writes
  ! into it; NAMELIST objects of several shapes.
  integer :: number, length
  integer(8) :: recl, nextrec, fsize
  logical :: exists, opened, named
  character(len=6) :: access, direct, action
  character(len=4) :: form, name, read
  character(len=5) :: blank, write, delim
  character(len=10) :: sequential
  character(len=9) :: formatted, readwrite
  character(len=11) :: unformatted
  character(len=8) :: position
  character(len=3) :: pad
  integer :: values(2:4, -1:0)
  character(len=3) :: letters(2)
  real(8) :: x
  namelist /grp/ number, letters, values, x
  k = 0
  write (11, '(I6)', iostat=ios, iomsg=msg, advance='no', rec=77, err=10) 1
  read (12, '(A)', size=sz, advance='no', eor=10, end=10) s
  write (lines, '(I2)') 3
  write (13, *) k(2:6:2)
  open (14, file='name.txt', status='new', access='sequential', form='formatted', recl=55, &
        blank='zero', position='asis', action='read', delim='none', pad='no', iostat=ios)
  close (15, status='delete', iomsg=msg)
  inquire (16, exist=exists, opened=opened, named=named, number=number, name=name, access=access, &
           sequential=sequential, direct=direct, form=form, formatted=formatted, unformatted=unformatted, &
           recl=recl, nextrec=nextrec, blank=blank, position=position, action=action, read=read, write=write, &
           readwrite=readwrite, delim=delim, pad=pad, size=fsize, iostat=ios, iomsg=msg, err=10)
  write (17, *) access, form, blank, name, sequential, direct, formatted, unformatted, read, write, readwrite, &
                position, pad, delim, action
  write (17, *) number, recl, nextrec, fsize, exists, opened, named
  inquire (file='name.txt', exist=exists)
  inquire (iolength=length) values
  write (17, *) length
  write (18, nml=grp)
10 continue
end program
