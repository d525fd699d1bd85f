! IOSTAT=, IOMSG=, ERR=, END= and EOR=, ADVANCE= and SIZE=: the statuses of
! this runtime reach the program, and the branches are taken.
program statuses
  implicit none
  integer :: ios, n, sz
  character(len=60) :: msg
  character(len=3) :: part
  character(len=8) :: bad_format = '(I3, 7)'
  open (10, file='in.txt', status='replace')
  write (10, '(A)') '12x', 'abcdefg', 'hi'
  write (10, '(A)', advance='no') 'par'
  write (10, '(A)', advance='no') 'tial'
  write (10, '(A)') ' end'
  close (10)
  open (10, file='in.txt', status='old')
  read (10, '(I3)', iostat=ios, iomsg=msg) n
  print '(1X, A, I6, 1X, A)', 'bad integer:', ios, trim(msg)
  read (10, '(A3)', advance='no', size=sz) part
  print '(1X, A, A, I3)', 'first part: ', part, sz
  read (10, '(A3)', advance='no', size=sz) part
  print '(1X, A, A, I3)', 'second part: ', part, sz
  read (10, '(A3)', advance='no', size=sz, eor=20) part
  print '(1X, A)', 'no end of record?'
20 print '(1X, A, A, A, I3)', 'end of record: [', part, ']', sz
  read (10, '(A3)', advance='no', size=sz, iostat=ios) part
  print '(1X, A, I3, A, A, A, I3)', 'iostat', ios, ' [', part, ']', sz
  read (10, '(A)', end=30) part
  print '(1X, A, A)', 'last record: ', part
  read (10, '(A)', end=30) part
  print '(1X, A)', 'no end of file?'
30 print '(1X, A)', 'end of file'
  read (10, '(A)', iostat=ios, iomsg=msg) part
  print '(1X, A, I3, 1X, A)', 'iostat', ios, trim(msg)
  close (10)
  read (10, '(A)', err=40) part
  print '(1X, A)', 'no error?'
40 print '(1X, A)', 'error branch taken'
  open (11, file='nowhere/x.txt', status='old', err=50)
  print '(1X, A)', 'no error?'
50 print '(1X, A)', 'OPEN error branch taken'
  open (11, file='in.txt', status='new', iostat=ios, iomsg=msg)
  print '(1X, I6, 1X, A)', ios, trim(msg)
  write (12, '(I3)', iostat=ios) 1.5
  print '(1X, A, I6)', 'real under I:', ios
  write (*, bad_format, iostat=ios, iomsg=msg) 1
  print '(1X, I6, 1X, A)', ios, trim(msg)
  open (10, file='in.txt', status='old')
  read (10, '(I3)') n
end program
