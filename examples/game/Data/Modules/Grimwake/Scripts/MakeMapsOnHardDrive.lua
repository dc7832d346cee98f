-- Sample map builder.
function MakeMaps ()
end
