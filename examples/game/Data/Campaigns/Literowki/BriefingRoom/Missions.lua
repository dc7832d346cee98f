-- Sample campaign mission index.
Missions = {}

function AddMissions ()
end
