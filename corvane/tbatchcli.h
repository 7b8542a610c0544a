#pragma once

#include <string>
#include <vector>

// The command-line batch mode:
//   corvane --encrypt [OPTIONS] PATH...
//   corvane --decrypt [OPTIONS] PATH...
//   corvane --test [OPTIONS] PATH...
// The job log goes to standard output, progress to standard error.
class tbatchcli {
public:
    // Whether these arguments ask for the batch mode rather than the
    // desktop program: the first argument is an option.
    static bool wants(int argc, char** argv);

    // Runs the batch mode; answers the process exit status: 0 when every
    // entry was encrypted, decrypted or skipped (a test: when every file
    // tested OK), 1 when any failed or the run was cancelled (a test: also
    // when one was skipped), 2 for a usage error (nothing touched).
    int run(int argc, char** argv);

private:
    bool parse(const std::vector<std::string>& args, std::string& error);
    bool readpassword(std::string& error);

    bool encrypt = true;
    bool test = false;
    bool modegiven = false;
    bool recursive = false;
    bool compress = true;
    bool quiet = false;
    bool showhelp = false;
    bool showversion = false;
    int32_t level = 0;                 // "Nominal"
    int64_t maxsize = 50 * 1024000LL;  // 50 "Mb"
    bool passwordgiven = false;  // a --password-file or --password-fd was seen
    std::string passwordfile;
    int passwordfd = -1;
    std::string password;
    std::vector<std::string> paths;
};
