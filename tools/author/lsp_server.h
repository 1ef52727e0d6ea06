// The language server of `cssfilter lsp`: JSON-RPC over a byte stream in
// Content-Length frames. Documents are imported in this process, as a host
// imports Unicode text, and each is answered with the findings of the
// check command, hovers, quick fixes and its records as symbols.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "author/lsp_transport.h"

// Writes all of bytes; false when they cannot be written.
using WriteAll = std::function<bool(std::string_view bytes)>;

// Serves requests from read, writing replies and notifications to write,
// until the exit notification or the end of the input. Returns the exit
// status: 0 for an exit (or the end of the input) after shutdown, 1 for
// one before shutdown and when output fails. serverVersion is reported to
// the client.
int runLanguageServer(const ReadSome& read, const WriteAll& write,
                      std::string_view serverVersion);
