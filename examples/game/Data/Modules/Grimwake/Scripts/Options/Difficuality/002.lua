-- Sample difficulty level 2.
Difficulty = 2
