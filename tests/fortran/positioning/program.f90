! REWIND, BACKSPACE and ENDFILE on a formatted sequential file: records
! read again after each, the file cut by ENDFILE, and the status of each
! on a unit that is not connected.
program positioning
  implicit none
  integer :: i, k, ios
  open (10, file='cut.txt', status='replace')
  do i = 1, 5
    write (10, '(I3)') i
  end do
  rewind (10)
  read (10, '(I3)') k
  print '(1X, A, I3)', 'after REWIND:', k
  read (10, '(I3)') k
  backspace (10)
  read (10, '(I3)') k
  print '(1X, A, I3)', 'after BACKSPACE:', k
  endfile (10)
  backspace (10)
  read (10, '(I3)', iostat=ios) k
  print '(1X, A, I3)', 'after ENDFILE and BACKSPACE:', ios
  rewind (10)
  do i = 1, 3
    read (10, '(I3)', iostat=ios) k
    print '(1X, A, I2, A, I3)', 'record', i, ':', ios
  end do
  close (10)
  rewind (20, iostat=ios)
  print '(1X, A, I6)', 'REWIND of a unit not connected:', ios
  backspace (20, iostat=ios)
  print '(1X, A, I6)', 'BACKSPACE of a unit not connected:', ios
  endfile (20, iostat=ios)
  print '(1X, A, I6)', 'ENDFILE of a unit not connected:', ios
end program
