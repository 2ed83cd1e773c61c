// Stand-in for the suite's assertion program: it receives the report on its
// command line ("ASSERT;time;version;module;line;message") and writes it to
// stderr.
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::string report;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            report += ' ';
        report += argv[i];
    }
    std::fprintf(stderr, "QVXAssert: %s\n", report.c_str());
    return 0;
}
