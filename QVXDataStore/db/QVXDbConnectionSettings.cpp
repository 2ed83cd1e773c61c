/*
 * Checks database names, builds the SQLite file path and turns connection settings into libpq
 * parameters. The PostgreSQL part also works out whether every host the connection may use is on
 * this machine, splitting host lists and testing each entry with IsLoopbackHost; if one is not, it
 * demands a verified TLS connection.
 */
#include "QVXDbConnectionSettings.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>

#include <strings.h>

namespace
{
// Empty entries are kept: "a,,b" gives "a", "" and "b", and an empty string gives one empty part.
// Nothing is trimmed, so a blank after a comma stays in the entry.
std::vector<std::string> SplitHostList(const std::string& hosts)
{
    std::vector<std::string> parts;
    std::string part;
    for (char letter : hosts)
    {
        if (letter == ',')
        {
            parts.push_back(part);
            part.clear();
        }
        else
        {
            part += letter;
        }
    }
    parts.push_back(part);
    return parts;
}
} // namespace

bool IsValidDatabaseName(const std::string& name)
{
    // Length is counted in bytes. With neither slash nor dot among the allowed characters, a name
    // cannot lead out of the folder it is joined to in SQLiteDatabasePath.
    if (name.empty() || name.size() > 63)
        return false;
    for (char letter : name)
    {
        bool allowed = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') ||
                       (letter >= '0' && letter <= '9') || letter == '_' || letter == '-';
        if (!allowed)
            return false;
    }
    return true;
}

std::string SQLiteDatabasePath(const QVXDbConnectionSettings& settings)
{
    // An empty result means no usable path. Otherwise folder "/data" and name "club" give
    // "/data/club.db".
    if (!IsValidDatabaseName(settings.databaseName) || settings.folder.empty())
        return std::string();
    std::string path = settings.folder;
    if (path.back() != '/')
        path += '/';
    return path + settings.databaseName + ".db";
}

bool IsLoopbackHost(const std::string& host)
{
    // libpq takes a leading slash as a socket directory and a leading @ as an abstract socket,
    // both local to this machine.
    if (host.empty() || host[0] == '/' || host[0] == '@')
        return true;
    if (strcasecmp(host.c_str(), "localhost") == 0 || strcasecmp(host.c_str(), "localhost.") == 0)
        return true;
    in_addr address4{};
    if (inet_pton(AF_INET, host.c_str(), &address4) == 1)
        return (ntohl(address4.s_addr) >> 24) == 127;
    std::string bare = host;
    // inet_pton refuses brackets, so "[::1]" is tested as "::1".
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']')
        bare = bare.substr(1, bare.size() - 2);
    in6_addr address6{};
    if (inet_pton(AF_INET6, bare.c_str(), &address6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&address6);
    // Names are not looked up: any name other than localhost counts as remote, even if it resolves
    // to this machine.
    return false;
}

std::vector<std::pair<std::string, std::string>>
PostgreSQLConnectionParameters(const QVXDbConnectionSettings& settings)
{
    std::vector<std::pair<std::string, std::string>> parameters;
    // Settings left empty or 0 are not passed on, so libpq falls back on its environment variables
    // and defaults for them.
    if (!settings.host.empty())
        parameters.emplace_back("host", settings.host);
    if (settings.port != 0)
        parameters.emplace_back("port", std::to_string(settings.port));
    if (!settings.databaseName.empty())
        parameters.emplace_back("dbname", settings.databaseName);
    if (!settings.user.empty())
        parameters.emplace_back("user", settings.user);
    if (settings.connectTimeoutSeconds > 0)
        parameters.emplace_back("connect_timeout", std::to_string(settings.connectTimeoutSeconds));
    parameters.emplace_back("client_encoding", "UTF8");
    parameters.emplace_back("application_name", "Velorant");
    // Date-times, blobs and doubles (to the last bit, also on servers before
    // 12) come back in the forms the reader expects.
    parameters.emplace_back("options", "-c DateStyle=ISO -c bytea_output=hex -c extra_float_digits=3");

    std::string effectiveHost = settings.host;
    // Without a host in the settings libpq takes PGHOST, so the loopback test has to judge that
    // value instead.
    if (effectiveHost.empty())
    {
        const char* environmentHost = getenv("PGHOST");
        effectiveHost = environmentHost != nullptr ? environmentHost : "";
    }
    // One remote entry is enough to clear this, as libpq may end up at any host of the list:
    // "localhost,dbserver" counts as remote.
    bool allLoopback = true;
    for (const std::string& host : SplitHostList(effectiveHost))
        allLoopback = allLoopback && IsLoopbackHost(host);
    // A numeric address given beside the host is where the connection goes.
    const char* environmentAddress = getenv("PGHOSTADDR");
    if (environmentAddress != nullptr && *environmentAddress != '\0')
    {
        for (const std::string& address : SplitHostList(environmentAddress))
            allLoopback = allLoopback && IsLoopbackHost(address);
    }
    // verify-full encrypts the connection and checks both the server's certificate and its host
    // name. For loopback no sslmode is added, which leaves the choice to libpq's environment and
    // defaults.
    if (!allLoopback)
        parameters.emplace_back("sslmode", "verify-full");
    return parameters;
}
