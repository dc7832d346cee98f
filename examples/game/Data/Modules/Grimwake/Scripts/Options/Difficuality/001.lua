-- Sample difficulty level 1.
Difficulty = 1
