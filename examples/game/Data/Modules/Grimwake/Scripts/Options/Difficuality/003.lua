-- Sample difficulty level 3.
Difficulty = 3
