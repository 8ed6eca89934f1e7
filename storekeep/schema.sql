-- Empty template database (orvorg.mdb). Every column is text; codes compare without
-- regard to case; row identities are primary keys, so a second row with the same
-- identity is refused (error 3022 to the callers).

CREATE TABLE Master (
    Code TEXT COLLATE NOCASE PRIMARY KEY,
    Name TEXT,
    NameKN TEXT,
    NyuSuu TEXT,
    NyuPrice TEXT,
    SyuSuu TEXT,
    SyuPrice TEXT,
    Unit TEXT,
    Stock TEXT,
    InpDate TEXT,
    UpdDate TEXT
);

CREATE TABLE ZaikoTB (
    Code TEXT COLLATE NOCASE PRIMARY KEY,
    ZaikoSuu TEXT,
    KuriSuu TEXT,
    InpDate TEXT,
    UpdDate TEXT
);

CREATE TABLE HSeihinTB (
    Code TEXT COLLATE NOCASE,
    Renban TEXT,
    HSeihinCD TEXT COLLATE NOCASE,
    Suuryou TEXT,
    Unit TEXT,
    InpDate TEXT,
    UpdDate TEXT,
    PRIMARY KEY (Code, Renban)
);
CREATE INDEX HSeihinTB_HSeihinCD ON HSeihinTB (HSeihinCD);

CREATE TABLE InpTB (
    Code TEXT COLLATE NOCASE,
    Name TEXT,
    NameKN TEXT,
    NyuSuu TEXT,
    NyuPrice TEXT,
    NyuSakiCD TEXT COLLATE NOCASE,
    NysName TEXT,
    NyuDate TEXT,
    NyuTime TEXT,
    Unit TEXT,
    NyuNebiki TEXT,
    Henkyaku TEXT,
    TanCD TEXT COLLATE NOCASE,
    TanName TEXT,
    Bikou TEXT,
    InpDate TEXT PRIMARY KEY,
    UpdDate TEXT
);
CREATE INDEX InpTB_NyuDate ON InpTB (NyuDate, NyuTime);
CREATE INDEX InpTB_Code ON InpTB (Code);
CREATE INDEX InpTB_NyuSakiCD ON InpTB (NyuSakiCD);
CREATE INDEX InpTB_TanCD ON InpTB (TanCD);

CREATE TABLE OutTB (
    Code TEXT COLLATE NOCASE,
    Name TEXT,
    NameKN TEXT,
    SyuSuu TEXT,
    SyuPrice TEXT,
    SyuSakiCD TEXT COLLATE NOCASE,
    SysName TEXT,
    SyuDate TEXT,
    SyuTime TEXT,
    Unit TEXT,
    SyuNebiki TEXT,
    RHenkyaku TEXT,
    FHenkyaku TEXT,
    TanCD TEXT COLLATE NOCASE,
    TanName TEXT,
    Bikou TEXT,
    TyoDate TEXT,
    TyoTime TEXT,
    InpDate TEXT PRIMARY KEY,
    UpdDate TEXT
);
CREATE INDEX OutTB_SyuDate ON OutTB (SyuDate, SyuTime);
CREATE INDEX OutTB_Code ON OutTB (Code);
CREATE INDEX OutTB_SyuSakiCD ON OutTB (SyuSakiCD);
CREATE INDEX OutTB_TanCD ON OutTB (TanCD);

CREATE TABLE KokyakuTB (
    Code TEXT COLLATE NOCASE PRIMARY KEY,
    Name TEXT,
    NameKN TEXT,
    Address TEXT,
    AddressKN TEXT,
    Zip TEXT,
    Tel TEXT,
    Fax TEXT,
    Url TEXT,
    Email TEXT,
    NyuKyk TEXT,
    SyuKyk TEXT,
    Hatyu TEXT,
    Simekiri TEXT,
    Seikyu TEXT,
    Kaikake TEXT,
    Urikake TEXT,
    Bikou TEXT,
    InpDate TEXT,
    UpdDate TEXT
);

CREATE TABLE UsrTB (
    Code TEXT COLLATE NOCASE PRIMARY KEY,
    Name TEXT,
    NameKN TEXT,
    Address TEXT,
    AddressKN TEXT,
    Pwd TEXT,
    Zip TEXT,
    Tel TEXT,
    Fax TEXT,
    Birth TEXT,
    Url TEXT,
    Email TEXT,
    Bikou TEXT,
    InpDate TEXT,
    UpdDate TEXT
);

CREATE TABLE RirekiTB (
    DateFrom TEXT,
    DateTo TEXT,
    KakuTyo TEXT,
    FileSize TEXT,
    FileUpdate TEXT,
    PRIMARY KEY (DateFrom, DateTo, KakuTyo, FileUpdate)
);
