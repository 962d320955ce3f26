/* A command for the tests and benchmarks: appends the wall-clock time (Unix seconds)
 * and its further arguments, each in brackets, to the file named by its first argument.
 * An argument "sleep=S" makes it wait S seconds, then append the time and "[slept]";
 * "exit=N" makes it end with status N. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static double UnixSeconds(void) {
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    const unsigned long long t = ((unsigned long long)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    return (double)(t - 116444736000000000ULL) / 1e7;
}

int main(int argc, char** argv) {
    if (argc < 2)
        return 1;
    FILE* out = fopen(argv[1], "a");
    if (!out)
        return 1;
    fprintf(out, "%.6f", UnixSeconds());
    for (int i = 2; i < argc; ++i)
        fprintf(out, " [%s]", argv[i]);
    fprintf(out, "\n");
    fclose(out);
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        if (strncmp(argv[i], "exit=", 5) == 0)
            status = atoi(argv[i] + 5);
        if (strncmp(argv[i], "sleep=", 6) == 0) {
            Sleep((DWORD)atoi(argv[i] + 6) * 1000);
            out = fopen(argv[1], "a");
            if (!out)
                return 1;
            fprintf(out, "%.6f [slept]\n", UnixSeconds());
            fclose(out);
        }
    }
    return status;
}
