-- A real client of the language server: Neovim opens a mission of the Galezie example and asks
-- what a modder's editor asks. Run headless; quits with status 0 when every check holds.
local editor = os.getenv('GRIMWAKE_EDITOR')
local campaign = os.getenv('GRIMWAKE_CAMPAIGN')
local timeout = 20000

local function check(holds, what)
  if not holds then
    error(what, 2)
  end
end

local function run()
  local mission = campaign .. '/BriefingRoom/M02/Mission.lua'
  local client_id = vim.lsp.start_client({
    cmd = { editor, '--lsp' },
    root_dir = campaign,
    -- Neovim 0.7 offers its encodings as clangd's extension has them, and takes the server's word.
    capabilities = vim.tbl_extend('force', vim.lsp.protocol.make_client_capabilities(),
      { offsetEncoding = { 'utf-8', 'utf-16' } }),
    on_init = function(client, result)
      if result.offsetEncoding then
        client.offset_encoding = result.offsetEncoding
      end
    end,
  })
  check(client_id, 'the server did not start')
  vim.cmd('edit ' .. vim.fn.fnameescape(mission))
  local buffer = vim.api.nvim_get_current_buf()
  check(vim.lsp.buf_attach_client(buffer, client_id), 'the client did not attach')
  local client = vim.lsp.get_client_by_id(client_id)
  check(vim.wait(timeout, function() return client.initialized end), 'the server did not initialize')
  check(client.offset_encoding == 'utf-8', 'positions are not in UTF-8: ' .. tostring(client.offset_encoding))

  -- The next mission whose folder is missing, on its line (40, counted from 1).
  local found
  check(vim.wait(timeout, function()
    for _, diagnostic in ipairs(vim.diagnostic.get(buffer)) do
      if diagnostic.code == 'missing-next' then
        found = diagnostic
        return true
      end
    end
    return false
  end), 'no missing-next diagnostic')
  check(found.lnum == 39, 'the diagnostic is on line ' .. found.lnum)
  check(found.severity == vim.diagnostic.severity.ERROR, 'the diagnostic is no error')
  check(found.message == 'NextMission2 = 7: nie ma katalogu misji M07', 'message: ' .. found.message)
  check(found.source == 'grimwake', 'source: ' .. tostring(found.source))

  local function ask(method, line, character)
    local params = {
      textDocument = { uri = vim.uri_from_bufnr(buffer) },
      position = { line = line, character = character },
    }
    local answer = client.request_sync(method, params, timeout, buffer)
    check(answer and not answer.err, method .. ' failed')
    return answer.result
  end

  -- Hover on "Typ" of "\tNewMission.Typ = 10" (line 30).
  local hover = ask('textDocument/hover', 29, 13)
  check(hover and hover.contents.value:find('Typ Zadania', 1, true), 'no help on the field')

  -- Completion after "NewMission." on that line.
  local completion = ask('textDocument/completion', 29, 12)
  local labels = {}
  for _, item in ipairs(completion.items or completion) do
    labels[item.label] = true
  end
  check(labels.Money and labels.NextMission2 and labels.Typ, 'the fields are not offered')

  -- The definition of "NextMission = 3" (line 39): M03's script, where the client goes.
  local definition = ask('textDocument/definition', 38, 26)
  local location = definition[1] or definition
  check(location.uri:match('/M03/Mission%.lua$'), 'definition: ' .. tostring(location.uri))
  vim.lsp.util.jump_to_location(location, client.offset_encoding)
  check(vim.api.nvim_buf_get_name(0):match('/M03/Mission%.lua$'), 'the client did not open M03')

  vim.lsp.stop_client(client_id)
  vim.wait(timeout, function() return vim.lsp.client_is_stopped(client_id) end)
end

local ok, failure = pcall(run)
if ok then
  io.stdout:write('neovim: every check held\n')
  vim.cmd('qall!')
else
  io.stderr:write('neovim: ' .. tostring(failure) .. '\n')
  vim.cmd('cquit 1')
end
