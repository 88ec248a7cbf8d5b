object PlannerForm: TPlannerForm
  Left = 0
  Top = 0
  Caption = 'Planners'
  ClientHeight = 860
  ClientWidth = 1400
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'Sans'
  Font.Style = []
  OnCloseQuery = FormCloseQuery
  object Calendar: TGVDBSource
    FieldMappings.AllDayEventField = 'allday'
    FieldMappings.BusyStatusField = 'busy'
    FieldMappings.ColorField = 'color'
    FieldMappings.EndTimeField = 'ends'
    FieldMappings.IsPrivateField = 'private'
    FieldMappings.KeyField = 'id'
    FieldMappings.ResourceField = 'room'
    FieldMappings.StartTimeField = 'starts'
    FieldMappings.TitleField = 'title'
  end
  object ViewBar: TViewBar
    Align = alTop
    Height = 34
    object DayButton: TViewButton
      Left = 6
      Top = 5
      Width = 90
      Height = 24
      Caption = 'Day'
      OnClick = ViewButtonClick
    end
    object MonthButton: TViewButton
      Left = 100
      Top = 5
      Width = 90
      Height = 24
      Caption = 'Month'
      OnClick = ViewButtonClick
    end
    object TimelineButton: TViewButton
      Left = 194
      Top = 5
      Width = 90
      Height = 24
      Caption = 'Timeline'
      OnClick = ViewButtonClick
    end
    object YearButton: TViewButton
      Left = 288
      Top = 5
      Width = 90
      Height = 24
      Caption = 'Year'
      OnClick = ViewButtonClick
    end
    object PreviousButton: TViewButton
      Left = 400
      Top = 5
      Width = 80
      Height = 24
      Caption = 'Previous'
      OnClick = StepButtonClick
    end
    object TodayButton: TViewButton
      Left = 484
      Top = 5
      Width = 80
      Height = 24
      Caption = 'Today'
      OnClick = StepButtonClick
    end
    object NextButton: TViewButton
      Left = 568
      Top = 5
      Width = 80
      Height = 24
      Caption = 'Next'
      OnClick = StepButtonClick
    end
    object PrintButton: TViewButton
      Left = 670
      Top = 5
      Width = 110
      Height = 24
      Caption = 'Print to PDF'
      OnClick = PrintButtonClick
    end
  end
  object Navigator: TGVMonthPlanner
    Align = alRight
    Width = 330
    ShowHint = True
    Source = Calendar
    OnClick = NavigatorClick
    OnInsertItem = PlannerInsertItem
    OnItemHint = PlannerItemHint
    OnKeyDown = PlannerKeyDown
  end
  object DayView: TGVDayPlanner
    Align = alClient
    ShowHint = True
    Resources = <
      item
        Color = 15780000
        Name = 'Harbour'
      end
      item
        Color = 11591856
        Name = 'Garden'
      end
      item
        Color = 15773872
        Name = 'Tower'
      end>
    Source = Calendar
    GroupBy = grResource
    ViewMode = vmWeek
    Date = 45355.000000000000000000
    TimeScale = ts30Minutes
    ActiveDayStart = 0.333333333333333300
    ActiveDayEnd = 0.750000000000000000
    ClockFormat = cf24Hours
    OnInsertItem = PlannerInsertItem
    OnItemHint = PlannerItemHint
    OnKeyDown = PlannerKeyDown
  end
  object MonthView: TGVMonthPlanner
    Align = alClient
    Visible = False
    ShowHint = True
    Source = Calendar
    OnInsertItem = PlannerInsertItem
    OnItemHint = PlannerItemHint
    OnKeyDown = PlannerKeyDown
  end
  object TimelineView: TGVTimelinePlanner
    Align = alClient
    Visible = False
    ShowHint = True
    Resources = <
      item
        Name = 'Harbour'
      end
      item
        Name = 'Garden'
      end
      item
        Name = 'Tower'
      end>
    Source = Calendar
    AutoSizeRows = False
    ColCount = 16
    ColTimeSpan = ctHour
    ClockFormat = cf24Hours
    OnInsertItem = PlannerInsertItem
    OnItemHint = PlannerItemHint
    OnKeyDown = PlannerKeyDown
  end
  object YearView: TGVYearPlanner
    Align = alClient
    Visible = False
    ShowHint = True
    Source = Calendar
    OnInsertItem = PlannerInsertItem
    OnItemHint = PlannerItemHint
    OnKeyDown = PlannerKeyDown
  end
end
