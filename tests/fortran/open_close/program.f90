! OPEN with the specifiers this runtime has, CLOSE with STATUS=, FLUSH,
! and direct access with REC=.
program open_close
  implicit none
  integer :: ios, i, k
  open (10, file='keep.txt', status='replace', access='sequential', form='formatted', &
        action='write', position='rewind', blank='null', pad='yes', delim='none')
  write (10, '(A)') 'kept'
  flush (10)
  close (10, status='keep')
  open (10, file='keep.txt', position='append')
  write (10, '(A)') 'appended'
  close (10)
  open (11, file='gone.txt', status='replace')
  write (11, '(A)') 'deleted'
  close (11, status='delete')
  open (12, file='direct.txt', status='replace', access='direct', form='formatted', recl=6)
  do i = 3, 1, -1
    write (12, '(I6)', rec=i) i * 111
  end do
  read (12, '(I6)', rec=2) k
  close (12)
  print '(1X, A, I4)', 'record 2:', k
  open (13, status='scratch')
  write (13, '(A)') 'scratch'
  close (13)
  open (14, file='keep.txt', status='old', action='read')
  write (14, '(A)', iostat=ios) 'refused'
  print '(1X, A, I6)', 'write on a read-only unit:', ios
  close (14)
end program
