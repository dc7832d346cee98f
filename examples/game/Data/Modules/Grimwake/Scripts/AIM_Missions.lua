-- Sample campaign mission index (fallback copy).
Missions = {}
