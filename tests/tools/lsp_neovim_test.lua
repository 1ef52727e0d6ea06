-- Drives `cssfilter lsp` from Neovim's built-in LSP client, headless: opens
-- the fixture sheets as Neovim reads them (8-bit, UTF-8, UTF-16, characters
-- outside the BMP), edits them, asks for hovers, code actions and symbols,
-- and writes what it received, one line each, to $OUTPUT. Columns are
-- printed in characters of the buffer's lines, as Neovim placed them.
--
--   CSSFILTER=... FIXTURES=... OUTPUT=... nvim --headless --clean \
--     -c "luafile lsp_neovim_test.lua"
local server = assert(os.getenv("CSSFILTER"), "CSSFILTER is required")
local fixtures = assert(os.getenv("FIXTURES"), "FIXTURES is required")
local output = assert(os.getenv("OUTPUT"), "OUTPUT is required")
-- Generous bounds for a loaded machine; replies normally take milliseconds.
local kTimeoutMs = 120000

local lines = {}
local function say(text)
  table.insert(lines, text)
end

-- The last diagnostics each client published for each URI.
local published = {}

local function startClient(encoding)
  local capabilities = vim.lsp.protocol.make_client_capabilities()
  capabilities.general = { positionEncodings = { encoding } }
  local id = vim.lsp.start_client({
    name = "cssfilter-" .. encoding,
    cmd = { server, "lsp" },
    offset_encoding = encoding,
    capabilities = capabilities,
    flags = { debounce_text_changes = 0 },
    handlers = {
      ["textDocument/publishDiagnostics"] = function(err, result, ctx, config)
        published[ctx.client_id .. " " .. result.uri] = result
        vim.lsp.diagnostic.on_publish_diagnostics(err, result, ctx, config)
      end,
    },
  })
  local client = vim.lsp.get_client_by_id(id)
  assert(vim.wait(kTimeoutMs, function()
    return client.initialized
  end, 10), "the server did not initialize")
  say(("%s client: the server speaks %s"):format(encoding,
    client.server_capabilities.positionEncoding))
  return client
end

-- Waits for the diagnostics of the buffer's current version.
local function waitForDiagnostics(client, bufnr)
  local key = client.id .. " " .. vim.uri_from_bufnr(bufnr)
  assert(vim.wait(kTimeoutMs, function()
    local result = published[key]
    return result ~= nil and result.version == vim.lsp.util.buf_versions[bufnr]
  end, 10), "no diagnostics for version " ..
    tostring(vim.lsp.util.buf_versions[bufnr]))
  return published[key]
end

local function openFixture(client, name)
  vim.cmd("edit " .. vim.fn.fnameescape(fixtures .. "/" .. name))
  local bufnr = vim.api.nvim_get_current_buf()
  vim.lsp.buf_attach_client(bufnr, client.id)
  waitForDiagnostics(client, bufnr)
  return bufnr
end

local function lineText(bufnr, line)
  return vim.api.nvim_buf_get_lines(bufnr, line, line + 1, false)[1] or ""
end

-- "LINE:COLUMN", the column in characters, of a byte column.
local function placeOfByte(bufnr, line, byteColumn)
  local characters = vim.str_utfindex(lineText(bufnr, line), byteColumn)
  return ("%d:%d"):format(line + 1, characters + 1)
end

-- The same for a protocol position in the client's encoding.
local function placeOfPosition(client, bufnr, position)
  local text = lineText(bufnr, position.line)
  local byteColumn = position.character
  if client.offset_encoding == "utf-16" then
    byteColumn = vim.str_byteindex(text, position.character, true)
  end
  return placeOfByte(bufnr, position.line, byteColumn)
end

-- "LINE:COLUMN-LINE:COLUMN" of a protocol range.
local function placeOfRange(client, bufnr, range)
  return placeOfPosition(client, bufnr, range.start) .. "-" ..
    placeOfPosition(client, bufnr, range["end"])
end

-- Every diagnostic Neovim shows, from its start to its end, with the
-- earlier declaration and the selector of an override, prefixed with the
-- file's name.
local function sayDiagnostics(client, bufnr, prefix)
  local namespace = vim.lsp.diagnostic.get_namespace(client.id)
  for _, diagnostic in ipairs(vim.diagnostic.get(bufnr, { namespace = namespace })) do
    say(("%s %s-%s %s"):format(prefix,
      placeOfByte(bufnr, diagnostic.lnum, diagnostic.col),
      placeOfByte(bufnr, diagnostic.end_lnum, diagnostic.end_col),
      diagnostic.code))
    local related = diagnostic.user_data.lsp.relatedInformation or {}
    for _, item in ipairs(related) do
      say(("%s %s %s"):format(prefix,
        placeOfRange(client, bufnr, item.location.range),
        item.message:find("earlier") and "earlier" or "selector"))
    end
  end
end

local function request(client, bufnr, method, params)
  local replies = vim.lsp.buf_request_sync(bufnr, method, params, kTimeoutMs)
  assert(replies and replies[client.id], method .. ": no reply")
  assert(not replies[client.id].err, method .. ": " ..
    vim.inspect(replies[client.id].err))
  return replies[client.id].result
end

-- Hovers at the first byte of text on a line, as the cursor would ask.
local function sayHover(client, bufnr, line, text)
  local column = assert(lineText(bufnr, line):find(text, 1, true), text)
  vim.api.nvim_win_set_cursor(0, { line + 1, column - 1 })
  local result = request(client, bufnr, "textDocument/hover",
    vim.lsp.util.make_position_params(0, client.offset_encoding))
  local value = result and result.contents.value or "(none)"
  local shown = {}
  for hoverLine in value:gmatch("[^\n]+") do
    if not hoverLine:find("^```") then
      table.insert(shown, vim.trim(hoverLine))
    end
  end
  say(("hover on %s: %s"):format(text, table.concat(shown, " | ")))
end

local function run()
  local client = startClient("utf-16")
  for _, encoding in ipairs({ "8bit", "utf8", "utf16" }) do
    local name = "kinds_" .. encoding .. ".css"
    local bufnr = openFixture(client, name)
    say(("%s opened as %s"):format(name, vim.bo[bufnr].fileencoding))
    sayDiagnostics(client, bufnr, name)
  end
  for _, name in ipairs({ "non_bmp_utf8.css", "non_bmp_utf16.css" }) do
    local bufnr = openFixture(client, name)
    sayDiagnostics(client, bufnr, name)
  end

  -- Members the reader tidies or reads past a comment, each placed on its
  -- own line, as a diagnostic and as a symbol.
  local tidied = openFixture(client, "tidied_members.css")
  sayDiagnostics(client, tidied, "tidied_members.css")
  for _, group in ipairs(request(client, tidied, "textDocument/documentSymbol",
    { textDocument = vim.lsp.util.make_text_document_params(tidied) })) do
    for _, child in ipairs(group.children) do
      say(("tidied_members.css symbol %s at %s"):format(child.name,
        placeOfRange(client, tidied, child.range)))
    end
  end
  sayHover(client, tidied, 2, "h4")
  sayHover(client, tidied, 3, "em")

  -- The UTF-8 sheet: hovers, symbols, code actions, one applied.
  local bufnr = openFixture(client, "kinds_utf8.css")
  sayHover(client, bufnr, 3, ".caf\u{e9}")
  sayHover(client, bufnr, 4, "font-weight")
  sayHover(client, bufnr, 3, "colr")
  local symbols = request(client, bufnr, "textDocument/documentSymbol",
    { textDocument = vim.lsp.util.make_text_document_params(bufnr) })
  for _, group in ipairs(symbols) do
    local names = {}
    for _, child in ipairs(group.children) do
      table.insert(names, child.name .. " (" .. child.detail .. ")")
    end
    say(("symbols: %s: %s"):format(group.name, table.concat(names, ", ")))
  end
  local function codeActions()
    return request(client, bufnr, "textDocument/codeAction", {
      textDocument = vim.lsp.util.make_text_document_params(bufnr),
      range = { start = { line = 0, character = 0 },
        ["end"] = { line = vim.api.nvim_buf_line_count(bufnr), character = 0 } },
      context = { diagnostics = {} },
    })
  end
  for _, action in ipairs(codeActions()) do
    say("code action: " .. action.title)
  end
  -- The fixes one at a time, as a user picks them: each edit changes the
  -- text the next ones are asked for.
  local fixed
  for _ = 1, 10 do
    local actions = codeActions()
    if #actions == 0 then
      break
    end
    vim.lsp.util.apply_workspace_edit(actions[1].edit, client.offset_encoding)
    fixed = waitForDiagnostics(client, bufnr)
  end
  for line = 3, 7 do
    say("fixed line " .. (line + 1) .. ": " .. lineText(bufnr, line))
  end
  local codes = {}
  for _, diagnostic in ipairs(fixed.diagnostics) do
    codes[diagnostic.code] = (codes[diagnostic.code] or 0) + 1
  end
  say(("after the fixes: %d declaration-dropped, %d value-changed"):format(
    codes["declaration-dropped"] or 0, codes["value-changed"] or 0))

  -- An edit typed into the buffer: a character outside the BMP before a
  -- new finding.
  vim.api.nvim_buf_set_lines(bufnr, 0, 0, false,
    { "/* \u{1F600}\u{1F600} */ .new { colr: red }" })
  waitForDiagnostics(client, bufnr)
  local namespace = vim.lsp.diagnostic.get_namespace(client.id)
  for _, diagnostic in ipairs(vim.diagnostic.get(bufnr,
    { namespace = namespace, lnum = 0 })) do
    say(("edited line 1: %s %s"):format(
      placeOfByte(bufnr, 0, diagnostic.col), diagnostic.code))
  end
  vim.lsp.stop_client(client.id)

  -- A client that counts UTF-8 bytes.
  local utf8Client = startClient("utf-8")
  local nonBmp = openFixture(utf8Client, "non_bmp_utf16.css")
  local key = utf8Client.id .. " " .. vim.uri_from_bufnr(nonBmp)
  for _, diagnostic in ipairs(published[key].diagnostics) do
    say(("utf-8 client: %s at byte %d, %s"):format(diagnostic.code,
      diagnostic.range.start.character,
      placeOfPosition(utf8Client, nonBmp, diagnostic.range.start)))
  end
  sayHover(utf8Client, nonBmp, 0, "colr")
  vim.lsp.stop_client(utf8Client.id)
end

local ok, failure = pcall(run)
if not ok then
  say("FAILED: " .. tostring(failure))
end
vim.fn.writefile(lines, output)
vim.cmd(ok and "qall!" or "cquit! 1")
