-- Sample options script.
Options = {}
