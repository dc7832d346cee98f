-- A real client of the language server: Neovim opens missions of the Galezie and Literowki
-- examples and asks what a modder's editor asks. Run headless; quits with status 0 when every
-- check holds.
local editor = os.getenv('GRIMWAKE_EDITOR')
local campaign = os.getenv('GRIMWAKE_CAMPAIGN')
local timeout = 20000

local function check(holds, what)
  if not holds then
    error(what, 2)
  end
end

local function code_actions(client, buffer, line)
  local answer = client.request_sync('textDocument/codeAction', {
    textDocument = { uri = vim.uri_from_bufnr(buffer) },
    range = { start = { line = line, character = 0 }, ['end'] = { line = line, character = 0 } },
    context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(buffer, line, nil, client.id) },
  }, timeout, buffer)
  check(answer and not answer.err, 'textDocument/codeAction failed')
  return answer.result
end

local function start(root, mission)
  local client_id = vim.lsp.start_client({
    cmd = { editor, '--lsp' },
    root_dir = root,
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
  return client, buffer
end

local function diagnostic_with(buffer, code)
  local found
  check(vim.wait(timeout, function()
    for _, diagnostic in ipairs(vim.diagnostic.get(buffer)) do
      if diagnostic.code == code then
        found = diagnostic
        return true
      end
    end
    return false
  end), 'no ' .. code .. ' diagnostic')
  return found
end

local function run()
  local client, buffer = start(campaign, campaign .. '/BriefingRoom/M02/Mission.lua')
  local client_id = client.id
  check(client.offset_encoding == 'utf-8', 'positions are not in UTF-8: ' .. tostring(client.offset_encoding))

  -- The next mission whose folder is missing, on its line (40, counted from 1).
  local found = diagnostic_with(buffer, 'missing-next')
  check(found.lnum == 39, 'the diagnostic is on line ' .. found.lnum)
  check(found.severity == vim.diagnostic.severity.ERROR, 'the diagnostic is no error')
  check(found.message == 'NextMission2 = 7: nie ma katalogu misji M07', 'message: ' .. found.message)
  check(found.source == 'grimwake', 'source: ' .. tostring(found.source))
  -- Its fixes make or choose a mission: the window's, not the server's to offer.
  check(#code_actions(client, buffer, found.lnum) == 0, 'a fix that needs the window was offered')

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

-- The fix of a misspelled field as a code action, which Neovim makes in the buffer and not on disk.
local function fix()
  local typos = campaign:gsub('[^/]+$', 'Literowki')
  local mission = typos .. '/BriefingRoom/M00/Mission.lua'
  local on_disk = table.concat(vim.fn.readfile(mission, 'b'), '\n')
  local client, buffer = start(typos, mission)
  local line = diagnostic_with(buffer, 'unknown-field').lnum
  check(line == 30, 'the misspelled field is on line ' .. line)
  local chosen
  for _, action in ipairs(code_actions(client, buffer, line)) do
    if action.title == 'Zmień na NewMission.Money' then
      chosen = action
    end
  end
  check(chosen and chosen.kind == 'quickfix' and chosen.edit, 'no quick fix for the misspelled field')
  vim.lsp.util.apply_workspace_edit(chosen.edit, client.offset_encoding)
  local fixed = vim.api.nvim_buf_get_lines(buffer, line, line + 1, true)[1]
  check(fixed == '\tNewMission.Money = 5000', 'the line after the fix: ' .. fixed)
  check(vim.bo[buffer].modified, 'the buffer does not hold the fix')
  check(table.concat(vim.fn.readfile(mission, 'b'), '\n') == on_disk, 'the file changed on disk')
  vim.cmd('edit!')
  vim.lsp.stop_client(client.id)
  vim.wait(timeout, function() return vim.lsp.client_is_stopped(client.id) end)
end

local ok, failure = pcall(function()
  run()
  fix()
end)
if ok then
  io.stdout:write('neovim: every check held\n')
  vim.cmd('qall!')
else
  io.stderr:write('neovim: ' .. tostring(failure) .. '\n')
  vim.cmd('cquit 1')
end
