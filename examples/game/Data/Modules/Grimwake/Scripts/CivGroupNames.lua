-- Sample civilian group names.
CivGroupNames = { [32] = "Cywil" }
