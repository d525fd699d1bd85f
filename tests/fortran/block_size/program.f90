! Records that run past a 65535-byte unit buffer, written and read back:
! the adapter's start-up sets that block size for every connection.
program block_size
  implicit none
  integer :: i, k, total
  character(len=60) :: text
  open (10, file='records.txt', status='replace')
  do i = 1, 1200
    write (10, '(I6, 1X, A)') i, repeat(achar(iachar('a') + mod(i, 26)), 60)
  end do
  close (10)
  open (10, file='records.txt', status='old')
  total = 0
  do i = 1, 1200
    read (10, '(I6, 1X, A)') k, text
    if (text(60:60) /= achar(iachar('a') + mod(i, 26))) print '(1X, A, I5)', 'wrong text in record', i
    total = total + k
  end do
  close (10)
  print '(1X, A, I8)', 'sum of the numbers read:', total
end program
