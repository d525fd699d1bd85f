! INQUIRE by unit and by file: a connected unit of each kind, the console,
! a unit and a file not connected, a file that does not exist; RECL= and
! NEXTREC= of a direct file whose RECL= came from IOLENGTH=; answers in
! variables of kind 8 and 1; the status of a bad unit and of a blank name.
program inquire
  implicit none
  integer :: number, recl, ios, length, bad, i
  integer(8) :: recl8, nextrec8, size8, number8
  logical :: exists, opened, named
  logical(1) :: opened1
  logical(8) :: exists8
  character(len=12) :: access, form, action, position, seq, dir, fmtd, unfmtd, rd, wr, rw, blank, pad, delim
  character(len=20) :: name
  character(len=3) :: short
  character(len=60) :: msg
  integer :: values(10) = [(i, i = 1, 10)]
  real(8) :: x = 0.5d0
  complex :: z = (1.0, -2.0)

  open (10, file='seq.txt', status='replace', action='write', delim='quote', pad='no', blank='zero')
  inquire (10, exist=exists, opened=opened, named=named, number=number, name=name, access=access, &
           sequential=seq, direct=dir, form=form, formatted=fmtd, unformatted=unfmtd, recl=recl, &
           blank=blank, position=position, action=action, read=rd, write=wr, readwrite=rw, &
           delim=delim, pad=pad, size=size8)
  print '(1X, A, 3L2, I4, 1X, A, I4, I4)', 'formatted:', exists, opened, named, number, trim(name), recl, size8
  print '(1X, A, 15(1X, A))', 'answers:', trim(access), trim(seq), trim(dir), trim(form), trim(fmtd), trim(unfmtd), &
        trim(blank), trim(position), trim(action), trim(rd), trim(wr), trim(rw), trim(delim), trim(pad)
  write (10, '(A)') 'one record'
  inquire (file='SEQ.TXT  ', number=number8, opened=opened1, access=short, size=size8)
  print '(1X, A, I4, L2, 1X, A, I4)', 'by file:', number8, opened1, short, size8

  inquire (6, opened=opened, number=number, name=name, recl=recl, action=action, form=form)
  print '(1X, A, L2, I4, 1X, A, I4, 2(1X, A))', 'console:', opened, number, trim(name), recl, trim(action), trim(form)

  number = -7
  recl8 = -7
  name = 'unchanged'
  inquire (11, exist=exists, opened=opened, access=access, sequential=seq, form=form, pad=pad, &
           number=number, recl=recl8, name=name)
  print '(1X, A, 2L2, 4(1X, A), 2I4, 1X, A)', 'not connected:', exists, opened, trim(access), trim(seq), &
        trim(form), trim(pad), number, recl8, trim(name)

  inquire (iolength=length) values, x, z
  print '(1X, A, I4)', 'IOLENGTH:', length
  open (12, file='direct.bin', access='direct', form='unformatted', recl=length, status='replace')
  write (12, rec=3) values, x, z
  inquire (12, recl=recl8, nextrec=nextrec8, size=size8, access=access, form=form, direct=dir, sequential=seq)
  inquire (12, recl=recl)
  print '(1X, A, 4I5, 4(1X, A))', 'direct:', recl8, recl, nextrec8, size8, trim(access), trim(form), trim(dir), &
        trim(seq)
  close (12)
  inquire (file='direct.bin', exist=exists8, opened=opened, named=named, access=access, form=form, &
           recl=recl8, number=number)
  print '(1X, A, 3L2, 2(1X, A), 2I4)', 'direct, closed:', logical(exists8), opened, named, trim(access), trim(form), &
        recl8, number

  open (13, file='seq.bin', form='unformatted', status='replace')
  write (13) 1
  write (13) 2.0d0
  recl8 = -7
  inquire (13, nextrec=nextrec8, recl=recl8, form=form)
  print '(1X, A, 2I4, 1X, A)', 'unformatted:', nextrec8, recl8, trim(form)
  close (13)
  inquire (file='seq.bin', access=access, form=form, unformatted=unfmtd)
  print '(1X, A, 3(1X, A))', 'unformatted, closed:', trim(access), trim(form), trim(unfmtd)

  form = 'unchanged'
  inquire (file='missing.txt', exist=exists, opened=opened, name=name, nextrec=nextrec8, sequential=seq, form=form)
  print '(1X, A, 2L2, 1X, A, I4, 2(1X, A))', 'missing:', exists, opened, trim(name), nextrec8, trim(seq), trim(form)

  bad = 40000
  inquire (bad, opened=opened, iostat=ios, iomsg=msg)
  print '(1X, A, I6, 1X, A)', 'unit 40000:', ios, trim(msg)
  bad = -5
  inquire (bad, exist=exists, err=10)
  print '(1X, A)', 'no error?'
10 print '(1X, A)', 'unit -5: ERR= branch taken'
  inquire (file='   ', exist=exists, iostat=ios)
  print '(1X, A, I6)', 'blank name:', ios
  close (10)
end program
