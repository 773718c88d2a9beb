Attribute VB_Name = "Café"
Sub Café()
    s = "naïve"
End Sub
