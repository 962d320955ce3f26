/* A stand-in for a program that Dormo starts with a file's path (the text
 * editor): appends to command-line.log beside itself the command line it was
 * given, then on a line of their own the arguments as the C runtime splits
 * them, each in brackets. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    char log[MAX_PATH + 32];
    const DWORD length = GetModuleFileNameA(NULL, log, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 1;
    char* slash = strrchr(log, '\\');
    strcpy(slash ? slash + 1 : log, "command-line.log");
    FILE* out = fopen(log, "a");
    if (!out)
        return 1;
    fprintf(out, "%s\n", GetCommandLineA());
    for (int i = 1; i < argc; ++i)
        fprintf(out, "[%s]", argv[i]);
    fprintf(out, "\n");
    fclose(out);
    return 0;
}
