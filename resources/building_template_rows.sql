-- Reference rows of the building template Base.mdb.
--
-- Public sources:
--   * kinds of objects: the classifier of real-estate object kinds of the state register of
--     real estate (building 002001002000, premises 002001003000, construction 002001004000,
--     uncompleted construction 002001005000, car parking place 002001009000); the keys are the
--     ones the program assigns to each kind;
--   * functional groups and their maximum property tax rates: Tax Code of the Russian
--     Federation, article 406, point 2: 0.1 % for dwelling houses and premises, uncompleted
--     dwelling houses, unified real-estate complexes with a dwelling house, garages and car
--     parking places, and household buildings of up to 50 square metres on garden plots;
--     2 % for the objects of the list of article 378.2 (business, administrative and shopping
--     centres and premises in them) and for objects whose cadastral cost exceeds 300 million
--     roubles; 0.5 % for all other objects.
--
-- Group 0 gathers the objects whose group is not determined yet; it has no rate rows of its own.
-- Sub-groups, municipalities, settlements and indicators are made by the users of a project.

INSERT INTO ObjectTypes (ID, ObjectTypeName) VALUES
    (3, 'Здание'),
    (4, 'Помещение'),
    (5, 'Сооружение'),
    (8, 'Объект незавершённого строительства'),
    (9, 'Машино-место');

INSERT INTO VRIs ("No", Name, Rate, NewRate) VALUES
    (0, 'Группа не определена', 0.5, 0.5),
    (1, 'Жилые дома, жилые помещения (квартиры, комнаты)', 0.1, 0.1),
    (2, 'Объекты незавершенного строительства, проектируемым назначением которых является жилой дом', 0.1, 0.1),
    (3, 'Единые недвижимые комплексы, в состав которых входит хотя бы один жилой дом', 0.1, 0.1),
    (4, 'Гаражи и машино-места', 0.1, 0.1),
    (5, 'Хозяйственные строения площадью не более 50 кв. м на земельных участках для ведения садоводства, огородничества, личного подсобного хозяйства и индивидуального жилищного строительства', 0.1, 0.1),
    (6, 'Административно-деловые центры и помещения в них', 2, 2),
    (7, 'Торговые центры (комплексы) и помещения в них', 2, 2),
    (8, 'Нежилые помещения для размещения офисов, торговых объектов, объектов общественного питания и бытового обслуживания', 2, 2),
    (9, 'Объекты, кадастровая стоимость каждого из которых превышает 300 миллионов рублей', 2, 2),
    (10, 'Объекты гостиничного и рекреационного назначения', 0.5, 0.5),
    (11, 'Объекты производственного, складского и транспортного назначения', 0.5, 0.5),
    (12, 'Объекты образования, здравоохранения, культуры, спорта и социального обслуживания', 0.5, 0.5),
    (13, 'Прочие здания, строения, сооружения и помещения', 0.5, 0.5);

-- The one row of project settings: the initial settings of the properties page (date picture
-- "ГГГГ-ММ-ДД", 4 decimals of specific cost and cost, 2 of rates, 0 of tax amounts), no region
-- yet (the new-database command writes the region and the administrator account), and the
-- template's administrator account, as in the land template.
INSERT INTO ProjectData (KLADR, LenSCCost, LenCost, LenRate, LenSbor, DivideXMLReg,
                         BreakKvartal, XMLDateFmt, sAdmin, sAdmPass, sUser, sUserPass, ReSaveRate)
VALUES ('0000000000000', 4, 4, 2, 0, 0, 0, 'ГГГГ-ММ-ДД', 'chief', '', '', '', 0);
