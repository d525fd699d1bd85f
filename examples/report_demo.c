/* A small Fortran program, written the way its compiled code calls the
   library:

       PROGRAM REPORT
       CHARACTER*40 HOME
       INTEGER I
       REAL*8 X
       OPEN(10, FILE='report.txt', STATUS='REPLACE')
       WRITE(10,'(A)') 'Table of squares and roots'
       DO I = 1, 5
         X = I
         WRITE(10,'(I4,I6,F12.6,E14.5)') I, I*I, SQRT(X), X**10
       END DO
       CLOSE(10)
       CALL GETENV('HOME', HOME)
       WRITE(*,'(2A)') ' home is ', HOME
       WRITE(*,'(A)') ' report.txt written'
       IF (IARGC() > 0) OPEN(11, FILE='missing.dat', STATUS='OLD')
       STOP 'done'
       END

   Run with an argument, it opens a file that does not exist without
   IOSTAT=: the library reports the error (its text from VUNO.EER, found in
   the current directory or on PATH) and ends the program with exit code 4.
*/
#include <math.h>
#include <string.h>

#include "vunowiod/checks.h"
#include "vunowiod/connect.h"
#include "vunowiod/environment.h"
#include "vunowiod/format.h"
#include "vunowiod/startup.h"
#include "vunowiod/statement.h"

/* Compiled formats, as the compiler lays them out. */
static const uint8_t fmt_a[] = {1, 0, 0, 16};                  /* (A) */
static const uint8_t fmt_2a[] = {0x81, 2, 0, 0, 16};           /* (2A) */

/* Without IOSTAT= compiled code hands every status to the error report,
   which returns only for 0. */
static void check(int32_t status) { _vn_ioerr(status); }

int main(int argc, char **argv) {
    (void)argv;
    int32_t options[16] = {0, 4096};
    _vn_console_main();
    _vn_setup_flg2rt(options);
    _vn_init_command_line();

    check(_vn_open(10, "report.txt", 10, "REPLACE", 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                   0, 0, 0, 0, 0, 0, 0));

    static const char title[] = "Table of squares and roots";
    _vn_ontzf(10, fmt_a, sizeof fmt_a, 0);
    _vn_otchr(title, (uint32_t)strlen(title), 1);
    check(_vn_otdnf());

    /* A format known only at run time goes through the format compiler. */
    static const char row_text[] = "(I4,I6,F12.6,E14.5)";
    uint8_t fmt_row[64];
    check(_vn_fmtck(row_text, (uint32_t)strlen(row_text), fmt_row, sizeof fmt_row));
    for (int32_t i = 1; i <= 5; ++i) {
        int32_t square = i * i;
        double root = sqrt((double)i), power = pow((double)i, 10.0);
        _vn_ontzf(10, fmt_row, sizeof fmt_row, 0);
        _vn_otint4(&i, 1);
        _vn_otint4(&square, 1);
        _vn_otrel8(&root, 1);
        _vn_otrel8(&power, 1);
        check(_vn_otdnf());
    }
    check(_vn_close(10, 0, 0));

    char home[40];
    static const char name[] = "HOME";
    _vn_get_env_size((char *)name, 4);
    _vn_get_env(home, sizeof home);
    static const char label[] = " home is ";
    _vn_ontzf(-32762, fmt_2a, sizeof fmt_2a, 0);
    _vn_otchr(label, (uint32_t)strlen(label), 1);
    _vn_otchr(home, sizeof home, 1);
    check(_vn_otdnf());

    static const char done[] = " report.txt written";
    _vn_ontzf(-32762, fmt_a, sizeof fmt_a, 0);
    _vn_otchr(done, (uint32_t)strlen(done), 1);
    check(_vn_otdnf());

    if (argc > 1)
        check(_vn_open(11, "missing.dat", 11, "OLD", 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0, 0, 0, 0, 0, 0, 0));

    _vn_stop1("done", 4);
    _vn_exitdos(0);
    return 0;
}
