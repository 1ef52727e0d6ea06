// The tables that depend on the active ANSI code page.
#pragma once

// Refills every table that depends on the active ANSI code page from the
// platform layer. The load hook calls it; so does whatever switches the code
// page, while no job runs.
void refreshCodePageTables();
