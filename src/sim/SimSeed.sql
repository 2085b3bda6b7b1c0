-- Seed of a new simulator data file: accounts, folders, boosters.
--
-- Passwords are stored as SHA-256 of (Salt + password), hex. The shipped accounts are public
-- demo logins; the lines marked "login:" are printed at start-up:
-- login: demo / demo (ordinary account, 22 boosters of all 20 types, two folders)
-- login: admin / admin (super account: all-accounts view)
-- login: paused / paused (suspended account)
-- login: field / field (second ordinary account)
--
-- The client's statements name the tables UserEquipment and RecycleUserEquipment; the simulator
-- recognises those statements and runs its own on StoredEquipment and StoredRecycle, for the
-- logged-in account only.

CREATE TABLE Account (
    UserName TEXT PRIMARY KEY NOT NULL,
    Salt TEXT NOT NULL,
    PasswordHash TEXT NOT NULL,
    Email TEXT NOT NULL DEFAULT '',
    Phone TEXT NOT NULL DEFAULT '',
    Purchased TEXT NOT NULL DEFAULT '0',
    PurchasedFrom TEXT NOT NULL DEFAULT '',
    UseState INTEGER NOT NULL DEFAULT 0, -- 0 active, 1 suspended
    IsSuper INTEGER NOT NULL DEFAULT 0
);

-- One row per folder (empty EquipmentCode and EquipmentName) or booster; SortOrder is the
-- order of the equipment lists.
CREATE TABLE StoredEquipment (
    Id INTEGER PRIMARY KEY,
    SortOrder INTEGER NOT NULL DEFAULT 0,
    UserName TEXT DEFAULT '',
    FolderClassify TEXT DEFAULT '',
    EquipmentCode TEXT DEFAULT '',
    EquipmentName TEXT DEFAULT '',
    InstallAddress TEXT DEFAULT '',
    AddTime TEXT DEFAULT '',
    EquipmentType TEXT DEFAULT '00'
);
CREATE INDEX StoredEquipmentByUser ON StoredEquipment (UserName, SortOrder);
CREATE INDEX StoredEquipmentByCode ON StoredEquipment (EquipmentCode);

CREATE TABLE StoredRecycle (
    Id INTEGER PRIMARY KEY,
    UserName TEXT DEFAULT '',
    FolderClassify TEXT DEFAULT '',
    EquipmentCode TEXT DEFAULT '',
    EquipmentName TEXT DEFAULT '',
    InstallAddress TEXT DEFAULT '',
    AddTime TEXT DEFAULT '',
    DelTime TEXT DEFAULT '',
    EquipmentType TEXT DEFAULT '00'
);
CREATE INDEX StoredRecycleByUser ON StoredRecycle (UserName);

INSERT INTO Account (UserName, Salt, PasswordHash, Email, Phone, Purchased, PurchasedFrom, UseState, IsSuper) VALUES
    ('demo', '670a746ab7ecda44', 'c9908623d5eff1d3506d874cd95893c7708648021a913e444d9a4a2345993dc1',
     'demo@example.com', '555-0100', '1', 'Harbor Telecom Supply', 0, 0),
    ('admin', '718f849140e085dd', 'b3b9ae3f94df7385f93476b7aa0f9ab4ef2463f00ab88bc6cb0680f9da779d80',
     'admin@example.com', '555-0101', '0', '', 0, 1),
    ('paused', 'fe86924c942bd6da', 'c60b1a2fc7680cd5ffdc1725d7ecae43264d21367a451a2736152806afe09c74',
     'paused@example.com', '555-0102', '0', '', 1, 0),
    ('field', '2b1a990166fa22f3', '921f56b5255f3a85ee87a862adb66bb4c1f27ad7fd4db4565a4af5c0e1093b8b',
     'field@example.com', '555-0103', '1', 'Northline Distribution', 0, 0);

-- Columns: SortOrder, UserName, FolderClassify, EquipmentCode, EquipmentName, InstallAddress,
-- AddTime, EquipmentType (two hex digits).
INSERT INTO StoredEquipment (SortOrder, UserName, FolderClassify, EquipmentCode, EquipmentName, InstallAddress, AddTime, EquipmentType) VALUES
    (1, 'demo', '', 'NV01-100101', 'Lobby Stratt5', '12 Harbor Road, ground floor', '2023-03-01 09:15:00', '01'),
    (2, 'demo', '', 'NV02-100102', 'Warehouse Corva5', '40 Dock Street, bay 3', '2023-03-01 09:20:00', '02'),
    (3, 'demo', 'North Campus', '', '', '', '2023-03-02 10:00:00', ''),
    (4, 'demo', 'North Campus', 'NV03-100103', 'Library DualStratt', 'North Campus, library hall', '2023-03-02 10:05:00', '03'),
    (5, 'demo', 'North Campus', 'NV04-100104', 'Lab Tertra-T', 'North Campus, physics lab', '2023-03-02 10:10:00', '04'),
    (6, 'demo', 'North Campus', 'NV05-100105', 'Dorm A Tertra-A', 'North Campus, dormitory A', '2023-03-02 10:15:00', '05'),
    (7, 'demo', 'North Campus', 'NV06-100106', 'Dorm B Tertra-V', 'North Campus, dormitory B', '2023-03-02 10:20:00', '06'),
    (8, 'demo', 'North Campus', 'NV07-100107', 'Gym Corva7', 'North Campus, sports hall', '2023-03-02 10:25:00', '07'),
    (9, 'demo', 'North Campus', 'NV08-100108', 'Security Public', 'North Campus, gate house', '2023-03-02 10:30:00', '08'),
    (10, 'demo', 'North Campus', 'NV09-100109', 'Cafeteria Stratt7', 'North Campus, cafeteria', '2023-03-02 10:35:00', '09'),
    (11, 'demo', 'North Campus', 'NV10-100110', 'Tunnel Bastor 3QR', 'North Campus, service tunnel', '2023-03-02 10:40:00', '0A'),
    (12, 'demo', 'Downtown', '', '', '', '2023-03-03 14:00:00', ''),
    (13, 'demo', 'Downtown', 'NV11-100111', 'Office Corva7', '8 Market Square, 4th floor', '2023-03-03 14:05:00', '0B'),
    (14, 'demo', 'Downtown', 'NV12-100112', 'Garage BastorCA', '8 Market Square, parking level 2', '2023-03-03 14:10:00', '0C'),
    (15, 'demo', 'Downtown', 'NV13-100113', 'Metro Bastor4', 'Central station, platform 2', '2023-03-03 14:15:00', '0D'),
    (16, 'demo', 'Downtown', 'NV14-100114', 'Hotel EUCorva2', 'Grand Hotel, conference wing', '2023-03-03 14:20:00', '0E'),
    (17, 'demo', 'Downtown', 'NV15-100115', 'Mall Corva5X', 'Riverside Mall, level 1', '2023-03-03 14:25:00', '0F'),
    (18, 'demo', 'Downtown', 'NV16-100116', 'Hospital BastorB', 'City Hospital, east wing', '2023-03-03 14:30:00', '10'),
    (19, 'demo', '', 'NV17-100117', 'Factory Stratt8', '3 Foundry Lane, hall 2', '2023-03-04 08:00:00', '11'),
    (20, 'demo', '', 'NV18-100118', 'Rooftop Solvan 28G', '12 Harbor Road, roof', '2023-03-04 08:05:00', '12'),
    (21, 'demo', '', 'NV19-100119', 'Stadium BastorA', 'Harbor Stadium, north stand', '2023-03-04 08:10:00', '13'),
    (22, 'demo', '', 'NV20-100120', 'Airport BastorAB', 'Airport terminal 1, gate B', '2023-03-04 08:15:00', '14'),
    (23, 'paused', '', 'NV01-200201', 'Shop Stratt5', '77 Mill Road', '2023-04-10 11:00:00', '01'),
    (24, 'field', 'Site Survey', '', '', '', '2023-05-01 07:30:00', ''),
    (25, 'field', 'Site Survey', 'NV09-300301', 'Survey Van Stratt7', 'Mobile unit 1', '2023-05-01 07:35:00', '09'),
    (26, 'field', 'Site Survey', 'NV13-300302', 'Survey Mast Bastor4', 'Hill 204 test mast', '2023-05-01 07:40:00', '0D'),
    (27, 'field', '', 'NV02-300303', 'Depot Corva5', '5 Quarry Road', '2023-05-02 09:00:00', '02'),
    (28, 'demo', 'Downtown', 'NV01-100121', 'Bank Stratt5', '2 Market Square, vault level', '2023-06-12 10:00:00', '01'),
    (29, 'demo', '', 'NV07-100122', 'Pier Corva7', 'Harbor pier 4, ticket hall', '2023-06-12 10:30:00', '07');

INSERT INTO StoredRecycle (UserName, FolderClassify, EquipmentCode, EquipmentName, InstallAddress, AddTime, DelTime, EquipmentType) VALUES
    ('demo', 'Downtown', 'NV01-100190', 'Old Kiosk Stratt5', 'Market Square kiosk', '2022-11-20 12:00:00', '2023-02-28 17:45:00', '01');
