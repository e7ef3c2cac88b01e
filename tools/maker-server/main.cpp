// rivomatic-maker-server: a stand-in for the maker's web server on loopback.
// The only file that includes cpp-httplib (it is heavy to compile).
#include <httplib.h>
#include <stdlib.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "ServerCore.h"

namespace {

// Copies the parts of an httplib request that ServerCore looks at, so ServerCore never sees
// httplib types; a header the client did not send comes through as an empty string.
rivo::maker::Request requestOf(const httplib::Request& req) {
    rivo::maker::Request r;
    r.method = req.method;
    r.path = req.path;
    for (const auto& [k, v] : req.params) r.params.emplace_back(k, v);
    r.authorization = req.get_header_value("Authorization");
    r.cookie = req.get_header_value("Cookie");
    r.accept = req.get_header_value("Accept");
    r.userAgent = req.get_header_value("User-Agent");
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Stand-in des Hersteller-Servers (Versionsprüfung, Firmware, Profil-Austausch)"};
    std::string listen = "127.0.0.1:0";
    std::string data;
    std::string tlsCert, tlsKey;
    std::vector<std::string> faults;
    rivo::maker::ServerOptions options;
    app.add_option("--listen", listen, "HOST:PORT (Port 0: ein freier Port)");
    app.add_option("--data", data, "Datenordner (catalogue/, profiles.sqlite); ohne: ein neuer temporärer Ordner");
    app.add_option("--user", options.user, "Benutzername der Basic-Anmeldung");
    app.add_option("--password", options.password, "Passwort der Basic-Anmeldung");
    app.add_option("--latest-version", options.latestVersion, "neueste Programmversion (21 = 2.1)");
    app.add_option("--slow-ms", options.slowMs, "Verzögerung des Fehlers \"slow\" in ms");
    app.add_option("--fault", faults, "Fehlerschalter: slow, http500, db-error, not-found, open-error, "
                                      "truncated-hex, upload-error, upload-garbage, cookie, other-hardware, version-error")
        ->check(CLI::IsMember(rivo::maker::kFaults));
    app.add_option("--tls-cert", tlsCert, "Zertifikat (PEM): antwortet über https");
    app.add_option("--tls-key", tlsKey, "privater Schlüssel (PEM) zum Zertifikat");
    CLI11_PARSE(app, argc, argv);

    // The last colon splits host from port, so an IPv6 address keeps its own colons: "[::1]:8080"
    // gives host "[::1]" and port text "8080".
    auto colon = listen.rfind(':');
    if (colon == std::string::npos) {
        std::cerr << "--listen erwartet HOST:PORT\n";
        return 2;
    }
    std::string host = listen.substr(0, colon);
    // Brackets are removed for binding, so "[::1]" becomes "::1"; a host of just "[]" is left as
    // it is because its size is not above 2.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    int port = 0;
    try {
        port = std::stoi(listen.substr(colon + 1));
    } catch (...) {
        std::cerr << "ungültiger Port in --listen\n";
        return 2;
    }
    // Without --data a fresh folder is made: mkdtemp fills in the XXXXXX of tmpl in place. The
    // path goes to stderr, apart from the ready line on stdout.
    if (data.empty()) {
        char tmpl[] = "/tmp/rivomatic-maker-server-XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::perror("mkdtemp");
            return 1;
        }
        data = tmpl;
        std::cerr << "Daten: " << data << "\n";
    }
    options.dataFolder = data;
    rivo::maker::ServerCore core(options);
    std::string error;
    if (!core.open(error)) {
        std::cerr << error << "\n";
        return 1;
    }
    // CLI11 has already checked each --fault value against kFaults, so every name switched on here
    // is one that ServerCore knows.
    for (const auto& f : faults) core.setFault(f, true);

    std::unique_ptr<httplib::Server> server;
    // Giving either --tls-cert or --tls-key selects https. If only one is given, or a file does
    // not load, is_valid fails and the program exits instead of falling back to plain http.
    bool tls = !tlsCert.empty() || !tlsKey.empty();
    if (tls) {
        auto s = std::make_unique<httplib::SSLServer>(tlsCert.c_str(), tlsKey.c_str());
        if (!s->is_valid()) {
            std::cerr << "Zertifikat oder Schlüssel nicht zu laden\n";
            return 1;
        }
        server = std::move(s);
    } else {
        server = std::make_unique<httplib::Server>();
    }
    // Headers and body go out in separate writes; without this each reply
    // on a kept-alive connection waits for the client's delayed ACK.
    server->set_tcp_nodelay(true);
    // Every path goes to ServerCore. The delay is slept here, after handle() has returned, and
    // only then is the reply filled in.
    server->Get(".*", [&core](const httplib::Request& req, httplib::Response& res) {
        rivo::maker::Response r = core.handle(requestOf(req));
        if (r.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
        res.status = r.status;
        for (const auto& [k, v] : r.headers) res.set_header(k, v);
        res.set_content(r.body, r.contentType);
    });
    // With port 0 the system picks a free port, and bind_to_any_port returns it, or a negative
    // value on failure. A failed fixed bind is mapped to -1, so one check covers both cases.
    if (port == 0) {
        port = server->bind_to_any_port(host);
    } else if (!server->bind_to_port(host, port)) {
        port = -1;
    }
    if (port <= 0) {
        std::cerr << "kann nicht auf " << listen << " lauschen\n";
        return 1;
    }
    // An IPv6 host gets its brackets back so that the printed address is a usable URL. std::endl
    // flushes, so a process reading stdout gets the line before listen_after_bind blocks.
    std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    std::cout << "ready " << (tls ? "https://" : "http://") << shownHost << ":" << port << std::endl;
    // listen_after_bind runs until the server stops, and its result becomes the exit status.
    return server->listen_after_bind() ? 0 : 1;
}
