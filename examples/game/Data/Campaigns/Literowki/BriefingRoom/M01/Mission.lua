local DIF_LEVEL_EASY = 1
local DIF_LEVEL_MEDIUM = 2
local DIF_LEVEL_HARD = 3
local DIF_LEVEL_INSANE = 4

SectorY =
{
	MAP_ROW_A = 1,
	MAP_ROW_B = 2,
	MAP_ROW_C = 3,
	MAP_ROW_D = 4,
	MAP_ROW_E = 5,
	MAP_ROW_F = 6,
	MAP_ROW_G = 7,
	MAP_ROW_H = 8,
	MAP_ROW_I = 9,
	MAP_ROW_J = 10,
	MAP_ROW_K = 11,
	MAP_ROW_L = 12,
	MAP_ROW_M = 13,
	MAP_ROW_N = 14,
	MAP_ROW_O = 15,
	MAP_ROW_P = 16,
}

Zaplata = 3000

function LoadMission(MissionID)

	NewMission = {}
	NewMission.ID = MissionID
	NewMission.Typ = 6
	NewMission.Value1 = 2
	NewMission.Money = Zaplta
	NewMission.NumTroops = 12
	NewMission.NumElites = 2
	NewMission.InsertMercGridNo = 12050
	NewMission.ExitMercGridNo = "12100"
	NewMission.EndCampaign = true
	NewMission.MissionOK = true
 	-- Briefing Room
	AIM_AddMission (NewMission)

end
