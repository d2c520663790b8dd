#pragma once

#include <stdexcept>
#include <string>

namespace render
{

/** A problem the person at the command line must fix; carries the process exit code:
    2 for a wrong command line, 1 for a file that cannot be read or written. */
class CliError : public std::runtime_error
{
public:
    enum ExitCode
    {
        fileProblem = 1,
        usageProblem = 2
    };

    CliError (ExitCode code, const std::string& message) : std::runtime_error (message), exitCode (code) {}

    const ExitCode exitCode;
};

inline CliError usageError (const std::string& message) { return { CliError::usageProblem, message }; }
inline CliError fileError (const std::string& message) { return { CliError::fileProblem, message }; }

} // namespace render
